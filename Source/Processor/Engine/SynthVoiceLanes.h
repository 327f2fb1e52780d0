#pragma once

#include "Processor/Engine/SynthVoice.h"

/** Renders up to eight voices side by side, one voice per SIMD lane. Each lane performs the same single-precision
    operations in the same order as SynthVoice::render, so the buffer and every voice end up exactly as if the voices
    had rendered one after another in the order given. */
class SynthVoiceLanes
{
public:
    static constexpr int maxVoices = 8;

    /** Adds at most maxVoices voices into the buffer, as SynthVoice::render does with the same gain, which holds one
        factor per sample from startSample on. */
    static void render (SynthVoice* const* voices, int numVoices, juce::AudioBuffer<float>& buffer, int startSample,
                        int numSamples, const float* gain) noexcept;

private:
    template <int groups>
    class Lanes;

    template <int groups>
    static void renderInLanes (SynthVoice* const* voices, int numVoices, juce::AudioBuffer<float>& buffer, int begin,
                               int end, int startSample, const float* gain) noexcept;
};
