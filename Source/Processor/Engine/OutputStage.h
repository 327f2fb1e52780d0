#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** First-order 10 Hz high-pass on the first two channels, so the mix carries no DC. */
class DcBlocker
{
public:
    void prepare (double sampleRate) noexcept;
    /** Forgets the signal it has seen. */
    void reset() noexcept { state = {}; }
    /** Filters the first numChannels channels (at most two); further channels pass unchanged. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

private:
    static constexpr int maxChannels = 2;

    struct ChannelState
    {
        float x1 = 0.0f, y1 = 0.0f;
    };

    static float coefficientFor (double rate) noexcept;
    float filterSample (ChannelState& s, float x) const noexcept;

    std::array<ChannelState, maxChannels> state{};
    int channelCount = maxChannels;
    double sampleRate = 44100.0;
    float coefficient = coefficientFor (44100.0);
};

/** Peak limiter with an instant attack and a 60 ms recovery; one gain for all channels keeps the stereo
    image, and no sample ever leaves above the ceiling (-0.3 dBFS). */
class OutputLimiter
{
public:
    void prepare (double sampleRate) noexcept;
    /** Forgets the signal it has seen: the gain is back at rest. */
    void reset() noexcept { gain = 1.0f; }
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    // Tests read the state through this (tests/unit/support/EngineTestAccess.h).
    friend struct EngineTestAccess;

    void limitSampleBySample (float* const* channels, int numChannels, int start, int count) noexcept;
    void applyGain (float* data, int count, float g) const noexcept;

    float ceiling = juce::jlimit (1.0e-4f, 4.0f, (float) std::pow (10.0, -0.015));
    float gain = 1.0f;
    float release = 0.001f;
};

/** The largest absolute sample over all channels and samples, 0..1. */
float measurePeakLevel (const juce::AudioBuffer<float>& buffer) noexcept;
