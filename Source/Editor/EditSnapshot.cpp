#include "Editor/EditSnapshot.h"

#include <cmath>

namespace
{
// The seed's entry in the values: the seed is compared as the integer alone.
constexpr size_t seedValueIndex = 9;
constexpr float valueTolerance = 1.0e-5f;
}

bool snapshotsEqual (const EditSnapshotNumbers& a, const EditSnapshotNumbers& b) noexcept
{
    if (a.aboveMask != b.aboveMask || a.belowMask != b.belowMask || a.direction != b.direction || a.scale != b.scale ||
        a.presetIndex != b.presetIndex || a.seed != b.seed)
        return false;

    for (size_t i = 0; i < a.values.size(); ++i)
        if (i != seedValueIndex && ! (std::abs (a.values[i] - b.values[i]) <= valueTolerance))
            return false;

    return true;
}
