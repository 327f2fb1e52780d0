#include "Processor/Engine/PortableExp.h"

#include <cmath>
#include <limits>

namespace
{
// ln 2 split in two: the first part has few enough bits that k × ln2High is exact for every k used here.
constexpr double ln2High = 0.693147180369123816490;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double inverseLn2 = 1.44269504088896338700;

// Arguments beyond these give infinity or zero in single precision.
constexpr float largestArgument = 89.0f;
constexpr float smallestArgument = -104.0f;

// e^r for |r| <= ln 2 / 2 by its Taylor series: the terms after the last one kept are below 1e-17.
double expNearZero (double r) noexcept
{
    double sum = 1.0, term = 1.0;

    for (int n = 1; n <= 16; ++n)
    {
        term = term * r / n;
        sum += term;
    }

    return sum;
}
}

float portableExp (float x) noexcept
{
    if (std::isnan (x))
        return x;
    if (x > largestArgument)
        return std::numeric_limits<float>::infinity();
    if (x < smallestArgument)
        return 0.0f;

    // x = k ln 2 + r, so e^x = 2^k e^r.
    const double k = std::nearbyint ((double) x * inverseLn2);
    const double r = ((double) x - k * ln2High) - k * ln2Low;
    return (float) std::ldexp (expNearZero (r), (int) k);
}
