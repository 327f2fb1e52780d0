#pragma once

#include "Processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The seed a value of the "seed" parameter stands for. The parameter's float cannot hold 999999999: the top of its
// range reads 1000000000, which is no seed.
int seedFromParameterValue (double value) noexcept;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

juce::String percentValueToText (float value, int maximumLength = 0);
juce::String cutoffValueToText (float value, int maximumLength = 0);
juce::String decayValueToText (float value, int maximumLength = 0);
juce::String volumeValueToText (float value, int maximumLength = 0);
juce::String seedValueToText (int value, int maximumLength = 0);

juce::StringArray getScaleChoices();
juce::String getScaleName (int index);
juce::String getScaleShortName (int index);
