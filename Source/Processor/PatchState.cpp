#include "Processor/PatchState.h"

#include "Processor/FactoryPresets.h"

#include <cmath>

bool playAlike (const PatchState& a, const PatchState& b) noexcept
{
    constexpr float valueTolerance = 1.0e-5f;

    if (a.aboveMask != b.aboveMask || a.belowMask != b.belowMask || a.direction != b.direction || a.scale != b.scale ||
        a.presetIndex != b.presetIndex || a.seed != b.seed)
        return false;

    // The seed's float entry is compared through the exact seed.
    for (size_t i = 0; i < a.values.size(); ++i)
        if (i != ParameterIds::seedValueIndex && ! (std::abs (a.values[i] - b.values[i]) <= valueTolerance))
            return false;

    return true;
}

PatchState getFactoryPatch (int index) noexcept
{
    const auto& p = getFactoryPreset (index);
    PatchState patch;
    patch.values = { (float) p.division,   (float) p.feel, p.density, p.leap,   p.rhythm,
                     (float) p.oscillator, p.cutoff,       p.decay,   p.volume, (float) p.seed };
    patch.aboveMask = getFactoryPresetAboveMask (index);
    patch.belowMask = getFactoryPresetBelowMask (index);
    patch.direction = p.below != 0 ? 1 : 0;
    patch.scale = juce::jlimit (0, numScales - 1, p.scale);
    patch.presetIndex = p.index;
    patch.seed = p.seed;
    return patch;
}
