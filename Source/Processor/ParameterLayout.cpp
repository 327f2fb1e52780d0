#include "Processor/ParameterLayout.h"

#include "Processor/Engine/CutoffScale.h"
#include "Processor/FactoryPresets.h"

#include <cmath>

namespace
{
// Halfway values go to the even integer. The texts scale their value in single precision, where steps such as
// 0.025 land exactly on a half.
long long roundHalfEven (double value)
{
    return (long long) std::nearbyint (value);
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      const char* label, juce::String (*toText) (float, int))
{
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
        [toText] (float v, int length) { return toText (v, length); });

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, name, range, defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ id, 1 }, name, choices, defaultIndex);
}

juce::StringArray getPresetChoices()
{
    juce::StringArray names;

    for (int i = 0; i < numFactoryPresets; ++i)
        names.add (getFactoryPresetName (i));

    return names;
}
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const juce::NormalisableRange<float> unit (0.0f, 1.0f, 0.001f, 1.0f);
    const juce::NormalisableRange<float> decaySeconds (0.02f, 2.0f, 0.001f, 0.35f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeChoice (ParameterIds::division, "Division", getDivisionChoices(), 2));
    layout.add (makeChoice (ParameterIds::divisionModifier, "Division Feel", getDivisionModifierChoices(), 0));
    layout.add (makeFloat (ParameterIds::density, "Density", unit, 0.5f, "%", percentValueToText));
    layout.add (makeFloat (ParameterIds::leap, "Leap", unit, 0.0f, "%", percentValueToText));
    layout.add (makeFloat (ParameterIds::rhythm, "Rhythm", unit, 0.0f, "%", percentValueToText));
    layout.add (makeChoice (ParameterIds::oscillator, "Oscillator", getOscillatorChoices(), 0));
    layout.add (makeFloat (ParameterIds::cutoff, "Cutoff", unit, 0.5f, "", cutoffValueToText));
    layout.add (makeFloat (ParameterIds::decay, "Decay", decaySeconds, 0.32f, "", decayValueToText));
    layout.add (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID{ ParameterIds::seed, 1 }, "Seed", 1, maxSeed, 1,
        juce::AudioParameterIntAttributes().withStringFromValueFunction ([] (int v, int length)
                                                                         { return seedValueToText (v, length); })));
    layout.add (makeFloat (ParameterIds::volume, "Volume", unit, 0.7943f, "", volumeValueToText));
    layout.add (makeChoice (ParameterIds::preset, "Preset", getPresetChoices(), 0));
    return layout;
}

juce::String percentValueToText (float value, int)
{
    return juce::String (roundHalfEven ((double) (value * 100.0f))) + "%";
}

juce::String cutoffValueToText (float value, int)
{
    const auto position = juce::jlimit (0.0f, 1.0f, value);
    const auto frequency = CutoffScale::frequencyAt (position);

    if (frequency >= 1000.0f)
        return juce::String ((double) (frequency / 1000.0f), 1) + " kHz";

    return juce::String (roundHalfEven ((double) frequency)) + " Hz";
}

juce::String decayValueToText (float value, int)
{
    return juce::String (roundHalfEven ((double) (value * 1000.0f))) + " ms";
}

juce::String volumeValueToText (float value, int)
{
    const auto gain = juce::jlimit (0.0f, 1.0f, value);

    if (gain <= 0.0f)
        return juce::String (-96.0, 1) + " dB";

    return juce::String (20.0 * std::log10 ((double) gain), 1) + " dB";
}

int seedFromParameterValue (double value) noexcept
{
    return (int) juce::jlimit (1.0, (double) maxSeed, std::nearbyint (value));
}

juce::String seedValueToText (int value, int)
{
    return juce::String (seedFromParameterValue (value));
}

juce::StringArray getDivisionChoices()
{
    return { "1/2", "1/4", "1/8", "1/16" };
}

juce::StringArray getDivisionModifierChoices()
{
    return { "Straight", "Dotted", "Triplet" };
}

juce::StringArray getOscillatorChoices()
{
    return { "Sine", "Triangle", "Saw", "Square" };
}

juce::StringArray getScaleChoices()
{
    return { "Chromatic", "Major", "Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian" };
}

juce::String getScaleName (int index)
{
    return getScaleChoices()[juce::jlimit (0, 7, index)];
}

juce::String getScaleShortName (int index)
{
    static const juce::StringArray shortNames{ "Chr", "Maj", "Min", "Dor", "Phr", "Lyd", "Mix", "Loc" };
    return shortNames[juce::jlimit (0, 7, index)];
}
