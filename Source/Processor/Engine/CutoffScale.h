#pragma once

#include <cmath>

// The cutoff control: its position 0..1 runs exponentially from the lowest cutoff to the top one. The parameter's
// value text and the voice's filter read the same scale.
namespace CutoffScale
{
inline constexpr float lowestHz = 180.0f;
inline constexpr float highestHz = 12000.0f;

// The frequency at a position; topHz is where the scale ends, lower than highestHz at low sample rates.
inline float frequencyAt (float position, float topHz = highestHz) noexcept
{
    return lowestHz * std::pow (topHz / lowestHz, position);
}
}
