#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host's transport as a test sets it: the plug-in reads whatever was last set in info. */
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};
