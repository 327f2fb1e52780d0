#include "Processor/Engine/PortableExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The pad weights of the phrase need e^x rounded the same way on every system; the reference here is e^x in
// extended precision, rounded once to a float.
TEST (PortableExp, IsTheCorrectlyRoundedValueOverThePadWeightRange)
{
    int mismatches = 0;
    float first = 0.0f;

    for (int i = 0; i <= 400000; ++i)
    {
        const float x = -40.0f * (float) i / 400000.0f;
        const auto expected = (float) std::exp ((long double) x);

        if (portableExp (x) != expected && mismatches++ == 0)
            first = x;
    }

    EXPECT_EQ (mismatches, 0) << "first at x = " << first;
}

TEST (PortableExp, KnownValuesAndLimits)
{
    const struct
    {
        float x, expected;
    } cases[] = {
        { 0.0f, 1.0f },
        { 1.0f, 0x1.5bf0a8p+1f },
        { -1.0f, 0x1.78b564p-2f },
        { -0.8f, 0x1.cc1ce4p-2f },
        { -38.4f, 0x1.8429p-56f },
        { 88.5f, 0x1.99b988p+127f },
        // Subnormal results and the smallest one.
        { -100.0f, 0x1.bp-145f },
        { -103.9f, 0x1p-149f },
        { -110.0f, 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { 89.5f, std::numeric_limits<float>::infinity() },
        { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (portableExp (c.x), c.expected) << "x = " << c.x;

    EXPECT_TRUE (std::isnan (portableExp (std::numeric_limits<float>::quiet_NaN())));
}
