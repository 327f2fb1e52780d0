#include "Processor/PatchState.h"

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
