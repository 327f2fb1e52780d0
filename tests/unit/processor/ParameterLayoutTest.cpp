/*
 * Checks the functions that turn parameter values into display text (percent, cutoff, decay,
 * volume) and the scale-name lookups. Table-driven cases fix how values round and how out-of-range
 * inputs clamp. The cutoff tests sweep the whole 0 to 1 range to check that the unit switch
 * happens once, and compare each text with the target cutoff that VoiceFilter computes after
 * prepare and setCutoffParameter.
 */
#include "Processor/ParameterLayout.h"
#include "Processor/Engine/SynthVoice.h"

#include "EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (ValueTexts, PercentCutoffDecayVolume)
{
    struct Case
    {
        // Each case names the function under test, and its int argument is always passed as 0.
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

TEST (ValueTexts, CutoffTextsAtTheEndsAndTheMiddleOfTheRange)
{
    struct Case
    {
        float value;
        const char* expected;
    };

    // The scale is exponential: its middle is the geometric mean of its ends, about 1470 Hz.
    for (const auto& c : { Case{ 0.0f, "180 Hz" }, Case{ 0.5f, "1.5 kHz" }, Case{ 1.0f, "12.0 kHz" } })
        EXPECT_EQ (cutoffValueToText (c.value, 0), juce::String (c.expected)) << c.value;
}

TEST (ValueTexts, CutoffSwitchesOnceToKilohertzAtOneKilohertz)
{
    juce::StringArray texts;

    for (int i = 0; i <= 1000; ++i)
        texts.add (cutoffValueToText ((float) i / 1000.0f, 0));

    // Finds the first kilohertz text among 1001 evenly spaced positions, which must read "1.0
    // kHz".
    const auto firstKhz = std::find_if (texts.begin(), texts.end(), [] (const auto& t) { return t.endsWith (" kHz"); });
    ASSERT_NE (firstKhz, texts.end());
    EXPECT_EQ (*firstKhz, "1.0 kHz") << "no \"1000 Hz\" before it";

    // Texts before the first kilohertz one must all be hertz and the rest kilohertz, so the unit
    // switches only once.
    for (auto* text = texts.begin(); text != texts.end(); ++text)
        EXPECT_TRUE (text->endsWith (text < firstKhz ? " Hz" : " kHz")) << *text;

    EXPECT_LT (firstKhz[-1].getIntValue(), 1000);
    EXPECT_GT (firstKhz[-1].getIntValue(), 990) << "the last hertz text lies just under a kilohertz";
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
        // A text like "12.0 kHz" reads as 12.0 and becomes 12000 Hz. Kilohertz texts show one
        // decimal, so they get the wider 50 Hz tolerance.
        const auto named = text.getDoubleValue() * (kilohertz ? 1000.0 : 1.0);
        EXPECT_NEAR (named, EngineTestAccess::getTargetCutoff (filter), kilohertz ? 50.0 : 0.5) << text;
    }
}

TEST (ScaleNames, ClampTheIndex)
{
    // Index 9 clamps to the last of the eight scales and -1 to the first.
    EXPECT_EQ (getScaleName (9), "Locrian");
    EXPECT_EQ (getScaleName (-1), "Chromatic");
    EXPECT_EQ (getScaleShortName (9), "Loc");
    EXPECT_EQ (getScaleShortName (-1), "Chr");
    EXPECT_EQ (getScaleChoices().size(), 8);
}
