#include "Processor/ParameterLayout.h"
#include "Processor/Engine/SynthVoice.h"

#include <gtest/gtest.h>

TEST (ValueTexts, PercentCutoffDecayVolume)
{
    struct Case
    {
        juce::String (*toText) (float, int);
        float value;
        const char* expected;
    };

    const Case cases[] = {
        { percentValueToText, 0.45f, "45%" },      { percentValueToText, 0.0f, "0%" },
        { percentValueToText, 1.0f, "100%" },      { percentValueToText, 0.125f, "12%" },
        { percentValueToText, 0.025f, "2%" },      { percentValueToText, 0.035f, "4%" },
        { cutoffValueToText, 0.0f, "180 Hz" },     { cutoffValueToText, 1.0f, "12.0 kHz" },
        { cutoffValueToText, -1.0f, "180 Hz" },    { cutoffValueToText, 2.0f, "12.0 kHz" },
        { decayValueToText, 0.02f, "20 ms" },      { decayValueToText, 2.0f, "2000 ms" },
        { decayValueToText, 0.32f, "320 ms" },     { decayValueToText, 0.0625f, "62 ms" },
        { decayValueToText, 0.1875f, "188 ms" },   { volumeValueToText, 0.0f, "-96.0 dB" },
        { volumeValueToText, -0.5f, "-96.0 dB" },  { volumeValueToText, 1.0f, "0.0 dB" },
        { volumeValueToText, 0.7943f, "-2.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.toText (c.value, 0), juce::String (c.expected)) << c.value;
}

TEST (ValueTexts, CutoffSwitchesToKilohertzAtFirstValueReachingOneKilohertz)
{
    float firstKhz = -1.0f;

    for (int i = 0; i <= 1000; ++i)
    {
        const auto v = (float) i / 1000.0f;

        if (180.0f * std::pow (66.666664f, v) >= 1000.0f)
        {
            firstKhz = v;
            break;
        }

        EXPECT_TRUE (cutoffValueToText (v, 0).endsWith (" Hz")) << v;
    }

    ASSERT_GT (firstKhz, 0.0f);
    EXPECT_EQ (cutoffValueToText (firstKhz, 0), "1.0 kHz");
}

// At rates where the filter reaches the top of the scale, the text names the cutoff the voice's filter heads for.
TEST (ValueTexts, CutoffNamesTheFrequencyTheVoiceFiltersAt)
{
    VoiceFilter filter;
    filter.prepare (48000.0);

    for (int i = 0; i <= 100; ++i)
    {
        const auto position = (float) i / 100.0f;
        filter.setCutoffParameter (position);

        const auto text = cutoffValueToText (position, 0);
        const auto kilohertz = text.endsWith (" kHz");
        const auto named = text.getDoubleValue() * (kilohertz ? 1000.0 : 1.0);
        EXPECT_NEAR (named, filter.getTargetCutoff(), kilohertz ? 50.0 : 0.5) << text;
    }
}

TEST (ScaleNames, ClampTheIndex)
{
    EXPECT_EQ (getScaleName (9), "Locrian");
    EXPECT_EQ (getScaleName (-1), "Chromatic");
    EXPECT_EQ (getScaleShortName (9), "Loc");
    EXPECT_EQ (getScaleShortName (-1), "Chr");
    EXPECT_EQ (getScaleChoices().size(), 8);
}
