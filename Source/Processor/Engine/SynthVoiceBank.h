#pragma once

#include "Processor/Engine/SynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The eight-voice synthesizer: one voice per held root, shared sound settings, a stereo spread of the roots
    and a mix gain that keeps the sum of the voices at a steady loudness. */
class SynthVoiceBank
{
public:
    static constexpr int numVoices = 8;
    static constexpr int maxChunkSize = 4096;

    SynthVoiceBank() noexcept;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setParameters (int oscillator, float cutoff, float decaySeconds, float level) noexcept;
    void noteOn (int root, int note, float velocity) noexcept;
    void noteOff (int root) noexcept;
    /** Adds the voices into the buffer; any length works. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    int countActiveVoices() const noexcept;

private:
    // Tests read the state through this (tests/unit/support/EngineTestAccess.h).
    friend struct EngineTestAccess;

    struct Slot
    {
        SynthVoice voice;
        std::int32_t root = -1;
        std::uint64_t age = 0;
    };

    struct Settings
    {
        int oscillator = 0;
        float cutoff = 0.65f;
        float decay = 0.3f;
        float level = 0.8f;
    };

    void updateSpread() noexcept;
    void applySettings (SynthVoice& voice) const noexcept;
    Slot& chooseSlot (int root) noexcept;

    std::array<Slot, numVoices> slots;
    std::array<float, maxChunkSize> gainBuffer{};
    LinearSmoother mixGain;
    std::uint64_t ageCounter = 0;
    Settings settings;
};
