/*
 * Compares two patches field by field and builds a factory preset's whole patch. Its values,
 * masks, direction, scale and seed come from the factory table, with out-of-range scales clamped.
 */
#include "Processor/PatchState.h"

#include "Processor/FactoryPresets.h"

#include <cmath>

bool playAlike (const PatchState& a, const PatchState& b) noexcept
{
    // The tolerance applies only to the float values. A NaN on either side counts as a difference,
    // because the test is written as !(|a - b| <= tolerance).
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

    for (size_t k = 0; k < patch.values.size(); ++k)
        patch.values[k] = (float) p.values[k];

    patch.aboveMask = getFactoryPresetAboveMask (index);
    patch.belowMask = getFactoryPresetBelowMask (index);
    // Any nonzero below flag selects direction 1 and the below grid; zero selects the above grid.
    patch.direction = p.below != 0 ? 1 : 0;
    // A stored scale of 99, for example, becomes numScales - 1.
    patch.scale = juce::jlimit (0, numScales - 1, p.scale);
    patch.presetIndex = p.index;
    patch.seed = p.seed();
    return patch;
}
