#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterIds
{
inline constexpr const char* division = "division";
inline constexpr const char* divisionModifier = "divisionModifier";
inline constexpr const char* density = "density";
inline constexpr const char* leap = "leap";
inline constexpr const char* rhythm = "rhythm";
inline constexpr const char* oscillator = "oscillator";
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* decay = "decay";
inline constexpr const char* seed = "seed";
inline constexpr const char* volume = "volume";
inline constexpr const char* preset = "preset";

// The eleven host parameters in the order the host lists them.
inline constexpr const char* all[] = { division, divisionModifier, density, leap, rhythm, oscillator, cutoff, decay,
                                       seed,     volume,           preset };
inline constexpr int numParameters = 11;

// The parameters a preset carries, in the order presets store their values.
inline constexpr const char* presetParameters[] = { division,   divisionModifier, density, leap,   rhythm,
                                                    oscillator, cutoff,           decay,   volume, seed };
inline constexpr int numPresetParameters = 10;
// Where the seed stands among the preset parameters.
inline constexpr size_t seedValueIndex = 9;

// Whether two ids are the same text; pointers to different literals may not be compared at compile time.
constexpr bool sameId (const char* a, const char* b) noexcept
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }

    return *a == *b;
}

// Where an id stands in `all`, found at compile time; -1 for any other id.
constexpr int indexOf (const char* id) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (sameId (all[i], id))
            return i;

    return -1;
}

static_assert (sameId (presetParameters[seedValueIndex], seed));

inline constexpr int presetIndex = indexOf (preset);
inline constexpr int seedIndex = indexOf (seed);
}

constexpr int maxSeed = 999999999;

// The seed a value of the "seed" parameter stands for. The parameter's float cannot hold 999999999: the top of its
// range reads 1000000000, which is no seed.
int seedFromParameterValue (double value) noexcept;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

juce::String percentValueToText (float value, int maximumLength = 0);
juce::String cutoffValueToText (float value, int maximumLength = 0);
juce::String decayValueToText (float value, int maximumLength = 0);
juce::String volumeValueToText (float value, int maximumLength = 0);
juce::String seedValueToText (int value, int maximumLength = 0);

juce::StringArray getDivisionChoices();
juce::StringArray getDivisionModifierChoices();
juce::StringArray getOscillatorChoices();
juce::StringArray getScaleChoices();
juce::String getScaleName (int index);
juce::String getScaleShortName (int index);
