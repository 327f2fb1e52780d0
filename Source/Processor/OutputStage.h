/*
 * Declares a DC blocker and an output limiter with the same prepare-then-process shape; both
 * bodies leave the buffer untouched.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class DcBlocker
{
public:
    void prepare (double) noexcept {}
    void process (juce::AudioBuffer<float>&, int) noexcept {}
};

class OutputLimiter
{
public:
    void prepare (double) noexcept {}
    void process (juce::AudioBuffer<float>&) noexcept {}
};
