/*
 * Every method here is empty: notes, parameters and rendering leave the buffer untouched, and
 * countActiveVoices always reports zero voices.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class SynthVoiceBank
{
public:
    void prepare (double) noexcept {}
    void reset() noexcept {}
    void setParameters (int, float, float, float) noexcept {}
    void noteOn (int, int, float) noexcept {}
    void noteOff (int) noexcept {}
    void render (juce::AudioBuffer<float>&, int, int) noexcept {}
    int countActiveVoices() const noexcept { return 0; }
};
