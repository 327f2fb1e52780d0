#pragma once

#include <algorithm>
#include <cmath>

/** A host's tempo as the engine uses it: one that is not a positive number (no transport, or a broken one) counts
    as 120 bpm, and any other is held within what the caller can work with. */
inline double usableTempo (double bpm, double lowest, double highest) noexcept
{
    return (std::isfinite (bpm) && bpm > 0.0) ? std::clamp (bpm, lowest, highest) : 120.0;
}
