/*
 * Builds each shape's tables once: the shape's Fourier series is summed at each level's harmonic
 * count and sampled over one cycle, then every level of the shape is scaled by one factor taken
 * from its richest level.
 */
#include "Processor/Engine/Wavetables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The Fourier series of each shape, scaled so the full series peaks near 1.
double evaluateShape (int shape, int harmonics, double phase)
{
    if (shape == 0)
        return std::sin (twoPi * phase);

    double sum = 0.0;

    // Shape 2 sums every partial at 1/l; shapes 1 and 3 sum only odd partials, shape 1 at 1/l²
    // with signs alternating (+ for 1, - for 3, + for 5), shape 3 at 1/l.
    for (int l = 1; l <= harmonics; ++l)
    {
        const auto partial = std::sin (twoPi * l * phase);

        if (shape == 2)
            sum += partial / l;
        else if (l % 2 == 1)
            sum += shape == 1 ? partial * (((l - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / ((double) l * l) : partial / l;
    }

    constexpr double scale[] = { 1.0, 0.8105694691387022, 0.6366197723675814, 1.2732395447351628 };
    return sum * scale[shape];
}
}

const Wavetables& Wavetables::get()
{
    static const Wavetables instance;
    return instance;
}

Wavetables::Wavetables()
{
    for (int shape = 0; shape < numShapes; ++shape)
    {
        auto& levels = tables[(size_t) shape];

        for (int level = 0; level < numLevels; ++level)
            for (int k = 0; k < tableSize; ++k)
                levels[(size_t) level][(size_t) k] =
                    (float) evaluateShape (shape, maxHarmonics >> level, (double) k / tableSize);

        // Every level shares the factor of the richest one, so the levels match in loudness.
        float peak = 0.0f;

        for (auto sample : levels[0])
            peak = std::max (peak, std::abs (sample));

        // Guards against dividing by a near-zero peak.
        if (peak > 1.0e-4f)
        {
            const auto factor = 0.85f / peak;

            for (auto& table : levels)
                for (auto& sample : table)
                    sample *= factor;
        }
    }
}
