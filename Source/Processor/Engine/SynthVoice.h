#pragma once

#include "Processor/Engine/Wavetables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

class SynthVoiceLanes;

/** A plucked envelope: a linear attack from wherever the level is, an exponential decay to silence (there is
    no sustain) and a short linear release. */
class VoiceEnvelope
{
public:
    /** Keeps the progress of a running attack or release while their lengths follow the new rate. */
    void setSampleRate (double rate) noexcept;
    /** The time in which the level falls to 0.001 (-60 dB), 0.02..2 s. */
    void setDecaySeconds (float seconds) noexcept;
    void start() noexcept;
    void release() noexcept;
    void reset() noexcept;

    /** Advances one sample; only meaningful while active. */
    float getNextLevel() noexcept;

    bool isActive() const noexcept { return active; }
    float getLevel() const noexcept { return level; }

private:
    // Renders several voices side by side on their own state.
    friend class SynthVoiceLanes;

    double sampleRate = 44100.0;
    int attackLength = 220, attackPosition = 0;
    int releaseLength = 441, releasePosition = 0;
    float decaySeconds = 0.25f;
    float decayCoefficient = 0.999f;
    bool coefficientValid = false;
    float level = 0.0f, attackStartLevel = 0.0f, releaseStartLevel = 0.0f;
    bool releasing = false, active = false;
};

/** Two-pole state-variable low-pass whose cutoff opens up to four times the set value at the note start and
    falls back with its own envelope. */
class VoiceFilter
{
public:
    VoiceFilter() noexcept;

    /** Takes a rate already limited to 8000..768000 Hz. */
    void prepare (double rate) noexcept;
    void reset() noexcept;
    /** 0..1, exponential from 180 Hz to the top cutoff; non-finite keeps the old setting. */
    void setCutoffParameter (float cutoff) noexcept;
    /** The envelope falls by 60 dB in 0.3 × decay seconds; non-finite keeps the old time. */
    void setEnvelopeTime (float decaySeconds) noexcept;
    /** Jumps to the target cutoff, for a voice that is silent. */
    void snapToTarget() noexcept;
    void startEnvelope() noexcept { envelopeLevel = 1.0f; }
    void updateEnvelopeCoefficient() noexcept;

    float processSample (float x) noexcept;

private:
    friend class SynthVoiceLanes;
    // Tests read the state through this (tests/unit/support/EngineTestAccess.h).
    friend struct EngineTestAccess;

    static float topCutoffFor (double rate) noexcept;
    float clampCutoff (float value) const noexcept;
    float cutoffForParameter (float parameter) const noexcept;
    void setFixedCutoff (float fc) noexcept;
    void computeCoefficients() noexcept;

    static constexpr float damping = 1.4144272f;

    // One step of the filter on its two states, for one voice (float) or for voices side by side in SIMD lanes,
    // with the same operations in the same order; returns the low-pass output.
    template <typename Value>
    static Value step (Value x, Value g, Value h, Value& s1, Value& s2) noexcept
    {
        const auto t = (x - (g + damping) * s1 - s2) * h * g;
        const auto band = t + s1;
        s1 = band + t;
        const auto u = band * g;
        const auto low = u + s2;
        s2 = low + u;
        return low;
    }

    LinearSmoother cutoff;
    double sampleRate = 44100.0;
    float topCutoff = topCutoffFor (44100.0);
    float coefficientCutoff = 2000.0f;
    float lastCutoffParameter = -1.0f;
    float g = 0.0f, h = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    int recalcCounter = 0;
    float envelopeTime = 0.3f;
    float envelopeLevel = 0.0f;
    float envelopeCoefficient = 0.0f;
    float smoothedCutoff = 2000.0f;
    float smoothingCoefficient = 0.0f;
};

/** One monophonic voice: band-limited wavetable oscillator, envelope, filter, level, velocity and pan, added
    into the output buffer. */
class SynthVoice
{
public:
    SynthVoice() noexcept;

    void prepare (double rate) noexcept;
    void reset() noexcept;
    /** Called every block with the shared settings; the voice clamps them. The oscillator choice is the shape the
        voice plays. */
    void setParameters (int oscillator, float cutoff, float decaySeconds, float level) noexcept;
    void startNote (int midiNote, float velocity, bool glide) noexcept;
    void release() noexcept;
    void setPan (float left, float right) noexcept;
    void setDetune (float cents) noexcept;

    /** Adds into the buffer; gain, when given, holds one factor per sample from startSample on. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                 const float* gain = nullptr) noexcept;

    bool isActive() const noexcept { return envelope.isActive(); }

private:
    friend class SynthVoiceLanes;
    // Tests read the state through this (tests/unit/support/EngineTestAccess.h).
    friend struct EngineTestAccess;

    void updateLevelLimits() noexcept;
    void setRampLengths (double rate) noexcept;
    double nextPhaseStep() noexcept;
    float renderActiveSample (double phaseStep) noexcept;
    int chooseTableLevel (float frequencyHz) const noexcept;
    float readWavetable (int shapeIndex, int level, float phaseValue) const noexcept;
    void applyGains (float* samples, int count, const float* gain) noexcept;
    void mixRun (float* const* channels, int numChannels, int start, const float* samples, int count) noexcept;
    void mixInto (float* const* channels, int numChannels, int index, float sample) noexcept;

    static constexpr int crossfadeLength = 256;
    static constexpr float defaultFrequency = 261.626f;

    double sampleRate = 44100.0;
    float phase = 0.0f;
    int shapeFrom = 1, shape = 1, crossfadeRemaining = 0, queuedShape = -1;
    const Wavetables* tables;
    float frequencyLimit = 0.0f;
    std::array<float, Wavetables::numLevels> levelLimit{};
    int tableLevel = -1;
    VoiceEnvelope envelope;
    VoiceFilter filter;
    LinearSmoother level, frequency, velocity, panLeft, panRight;
    float detuneRatio = 1.0f;
    bool panActive = false;
};
