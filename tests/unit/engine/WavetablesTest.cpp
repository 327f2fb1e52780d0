/*
 * Checks the shared tables from Wavetables::get(): the peak level of every shape and level, and
 * the harmonic content of each, measured with a direct DFT at each harmonic. Level l keeps
 * harmonics up to maxHarmonics >> l in the shape's own proportions, with all levels of a shape
 * sharing one scale, so their fundamentals match.
 */
#include "Processor/Engine/Wavetables.h"
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Amplitude of each harmonic 1..64 of one table (a whole number of cycles, so no window is needed).
std::vector<double> harmonicAmplitudes (const Wavetables::Table& table)
{
    // Index 0 is unused so that amplitudes[l] belongs to harmonic l.
    std::vector<double> amplitudes (Wavetables::maxHarmonics + 1);

    for (int l = 1; l <= Wavetables::maxHarmonics; ++l)
    {
        double re = 0.0, im = 0.0;

        for (int k = 0; k < Wavetables::tableSize; ++k)
        {
            const auto angle = 2.0 * juce::MathConstants<double>::pi * l * k / Wavetables::tableSize;
            re += table[(size_t) k] * std::cos (angle);
            im += table[(size_t) k] * std::sin (angle);
        }

        // 2|X| / N gives a sinusoid's amplitude; a pure sine peaking at 0.85 measures 0.85.
        amplitudes[(size_t) l] = 2.0 * std::hypot (re, im) / Wavetables::tableSize;
    }

    return amplitudes;
}

float peakOf (const Wavetables::Table& table)
{
    float peak = 0.0f;

    for (auto sample : table)
        peak = juce::jmax (peak, std::abs (sample));

    return peak;
}
}

TEST (Wavetables, EveryShapePeaksAtPointEightFiveAndItsLevelsStayNearIt)
{
    const auto& tables = Wavetables::get();

    for (int shape = 0; shape < Wavetables::numShapes; ++shape)
    {
        // Level 0 of every shape is scaled to peak at exactly 0.85.
        EXPECT_NEAR (peakOf (tables.getTable (shape, 0)), 0.85f, 1.0e-6f) << shape;

        for (int level = 1; level < Wavetables::numLevels; ++level)
        {
            // Higher levels drop harmonics while keeping the same scale, so their peaks may move;
            // they must stay between 0.4 and 0.85 × 1.2 = 1.02.
            EXPECT_LE (peakOf (tables.getTable (shape, level)), 0.85f * 1.2f) << shape << " " << level;
            EXPECT_GT (peakOf (tables.getTable (shape, level)), 0.4f) << shape << " " << level;
        }
    }
}

TEST (Wavetables, EachLevelHoldsOnlyItsHarmonicsInTheShapesProportions)
{
    const auto& tables = Wavetables::get();

    // Amplitude of harmonic l relative to the fundamental, 0 where the shape has none.
    const auto expectedRatio = [] (int shape, int l) -> double
    {
        switch (shape)
        {
            case 0:
                return l == 1 ? 1.0 : 0.0;
            case 1:
                return l % 2 == 1 ? 1.0 / (l * l) : 0.0;
            case 2:
                return 1.0 / l;
            default:
                return l % 2 == 1 ? 1.0 / l : 0.0;
        }
    };

    for (int shape = 0; shape < Wavetables::numShapes; ++shape)
    {
        const auto fundamentalAtLevelZero = harmonicAmplitudes (tables.getTable (shape, 0))[1];

        for (int level = 0; level < Wavetables::numLevels; ++level)
        {
            const auto amplitudes = harmonicAmplitudes (tables.getTable (shape, level));
            // Shape 0 has only its fundamental at every level; the others keep 64 >> level
            // harmonics, e.g. 16 at level 2.
            const auto highest = shape == 0 ? 1 : Wavetables::maxHarmonics >> level;

            // Levels share one scale factor, so their fundamentals match.
            EXPECT_NEAR (amplitudes[1], fundamentalAtLevelZero, 1.0e-5) << shape << " " << level;

            for (int l = 2; l <= Wavetables::maxHarmonics; ++l)
            {
                const auto expected = l <= highest ? expectedRatio (shape, l) * amplitudes[1] : 0.0;
                EXPECT_NEAR (amplitudes[(size_t) l], expected, 2.0e-6) << shape << " " << level << " " << l;
            }
        }
    }
}
