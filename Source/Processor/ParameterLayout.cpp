/*
 * Builds the host's parameter layout from parameterTable, one JUCE parameter per row in table
 * order, and supplies the functions that turn parameter values into display text. Each row's kind
 * picks the parameter class. Choices take their names from the row or from the factory preset
 * names, the integer row becomes an int parameter with seed text, and each real row becomes a
 * float parameter whose text function is picked by its ValueText. Scale names and short names are
 * looked up here too, with any index clamped into the eight scales.
 */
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
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return (long long) std::nearbyint (value);
}

using FloatText = juce::String (*) (float, int);

FloatText floatTextOf (ValueText text)
{
    switch (text)
    {
        case ValueText::percent:
            return percentValueToText;
        case ValueText::cutoff:
            return cutoffValueToText;
        case ValueText::decay:
            return decayValueToText;
        case ValueText::volume:
            return volumeValueToText;
        case ValueText::choice:
        case ValueText::seed:
            break;
    }

    // makeParameter calls this only for real rows; a real row marked choice or seed asserts and
    // falls back to percent text.
    jassertfalse;
    return percentValueToText;
}

juce::StringArray getChoices (const ParameterRow& row)
{
    juce::StringArray names;

    // range.maximum is the last index, so the loop makes maximum + 1 names: 25 for "preset", 4 for
    // "division".
    for (int i = 0; i <= (int) row.range.maximum; ++i)
        names.add (row.choices != nullptr ? juce::String (row.choices[i]) : getFactoryPresetName (i));

    return names;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    const juce::ParameterID id{ row.id, 1 };

    switch (row.kind)
    {
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, getChoices (row),
                                                                 (int) row.defaultValue);
        case ParameterKind::integer:
            // The seed is the one integer.
            jassert (row.text == ValueText::seed);
            return std::make_unique<juce::AudioParameterInt> (
                id, row.name, (int) row.range.minimum, (int) row.range.maximum, (int) row.defaultValue,
                juce::AudioParameterIntAttributes().withStringFromValueFunction (
                    [] (int v, int length) { return seedValueToText (v, length); }));
        case ParameterKind::real:
            break;
    }

    const auto toText = floatTextOf (row.text);
    // The row's doubles are narrowed to floats here; decay's interval 0.001 and skew 0.35 come
    // through this way.
    const juce::NormalisableRange<float> range ((float) row.range.minimum, (float) row.range.maximum,
                                                (float) row.range.interval, (float) row.range.skew);
    // toText is a plain function pointer captured by value, so the lambda keeps no reference into
    // the row.
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.label).withStringFromValueFunction (
        [toText] (float v, int length) { return toText (v, length); });

    return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue, attributes);
}
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable)
        layout.add (makeParameter (row));

    return layout;
}

juce::String percentValueToText (float value, int)
{
    // The product is formed in float before widening: 0.025 times 100 gives exactly 2.5, which
    // rounds to 2 and reads "2%".
    return juce::String (roundHalfEven ((double) (value * 100.0f))) + "%";
}

juce::String cutoffValueToText (float value, int)
{
    // The position passed to CutoffScale::frequencyAt stays within 0 to 1.
    const auto position = juce::jlimit (0.0f, 1.0f, value);
    const auto frequency = CutoffScale::frequencyAt (position);

    // From 1000 Hz up, the text uses kHz with one decimal, so 2345 Hz reads "2.3 kHz"; below that,
    // it shows whole hertz.
    if (frequency >= 1000.0f)
        return juce::String ((double) (frequency / 1000.0f), 1) + " kHz";

    return juce::String (roundHalfEven ((double) frequency)) + " Hz";
}

juce::String decayValueToText (float value, int)
{
    // Seconds become milliseconds: the default 0.32 reads "320 ms".
    return juce::String (roundHalfEven ((double) (value * 1000.0f))) + " ms";
}

juce::String volumeValueToText (float value, int)
{
    const auto gain = juce::jlimit (0.0f, 1.0f, value);

    // Zero gain, including any negative value clamped to zero, has no logarithm, so it reads as
    // -96.0 dB.
    if (gain <= 0.0f)
        return juce::String (-96.0, 1) + " dB";

    // The default gain 0.7943 gives 20 × log10(0.7943), about -2.0 dB.
    return juce::String (20.0 * std::log10 ((double) gain), 1) + " dB";
}

int seedFromParameterValue (double value) noexcept
{
    // Rounds to the nearest whole number, then clamps into 1 to maxSeed: the float top 1000000000
    // becomes 999999999, and 0 or any negative value becomes 1.
    return (int) juce::jlimit (1.0, (double) maxSeed, std::nearbyint (value));
}

juce::String seedValueToText (int value, int)
{
    // The int goes through the same clamp, so any int outside 1 to maxSeed still reads as a seed
    // in range.
    return juce::String (seedFromParameterValue (value));
}

juce::StringArray getScaleChoices()
{
    return { "Chromatic", "Major", "Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian" };
}

juce::String getScaleName (int index)
{
    // Indices outside 0 to 7 are clamped, so -1 reads "Chromatic" and 12 reads "Locrian"; the list
    // is built anew on each call.
    return getScaleChoices()[juce::jlimit (0, 7, index)];
}

juce::String getScaleShortName (int index)
{
    // Built once, on the first call, and shared by later calls.
    static const juce::StringArray shortNames{ "Chr", "Maj", "Min", "Dor", "Phr", "Lyd", "Mix", "Loc" };
    return shortNames[juce::jlimit (0, 7, index)];
}
