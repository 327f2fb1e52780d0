/*
 * Compares SynthVoiceBank with a voice built from JUCE's dsp classes doing the same job, each with
 * one or eight voices in 512-sample stereo blocks at 48 kHz. Both start their notes on the first
 * iteration and every 64th after it, and count each rendered sample as one item, so their rates
 * compare directly.
 */
#include "Processor/Engine/SynthVoiceBank.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Notes are started again every 64 blocks (0.68 s), so every voice keeps sounding.
constexpr int blocksPerNote = 64;

int rootOf (int voice)
{
    // Voices are five semitones apart from 48: eight voices span 48 to 83.
    return 48 + voice * 5;
}

void voiceBank (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    SynthVoiceBank bank;
    bank.prepare (sampleRate);
    bank.setParameters (2, 0.65f, 2.0f, 0.8f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        // True on iterations 0, 64, 128 and so on.
        if (block++ % blocksPerNote == 0)
            for (int v = 0; v < numVoices; ++v)
                bank.noteOn (rootOf (v), rootOf (v) + 12, 0.9f);

        buffer.clear();
        bank.render (buffer, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The same job from JUCE's classes: a table-driven saw with its frequency ramp, a plucked ADSR, a
// state-variable low-pass whose cutoff follows a decaying envelope through a 2 ms one-pole (coefficients
// every 16 samples), and level, velocity, pan and mix gain ramped per sample.
class JuceVoice
{
public:
    // JUCE's oscillator evaluates this function over -pi to pi into a 2048-point table, so x / pi
    // gives a saw from -1 to 1.
    JuceVoice()
        : oscillator ([] (float x) { return x / juce::MathConstants<float>::pi; }, 2048)
    {
    }

    void prepare (const juce::dsp::ProcessSpec& processSpec, float pan)
    {
        oscillator.prepare (processSpec);
        filter.prepare (processSpec);
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        // A resonance of 1/sqrt(2) gives the flat Butterworth low-pass response.
        filter.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
        envelope.setSampleRate (processSpec.sampleRate);
        // Attack 8 ms, decay 2 s to a sustain of zero, release 10 ms: a pluck that dies away by
        // itself.
        envelope.setParameters ({ 0.008f, 2.0f, 0.0f, 0.01f });
        // 6.9077554 is ln(1000), so this per-sample factor takes the filter envelope down to a
        // thousandth (60 dB) in 0.6 s.
        filterEnvelopeCoefficient = std::exp (-6.9077554f / ((float) processSpec.sampleRate * 0.6f));
        // A one-pole with a 2 ms time constant: at 48 kHz it moves 1 - exp(-1/96), about 0.0103,
        // of the way to its target each sample.
        smoothing = 1.0f - std::exp (-1.0f / ((float) processSpec.sampleRate * 0.002f));

        for (auto* ramp : { &level, &panLeft, &panRight })
            ramp->reset (processSpec.sampleRate, 0.02);

        velocity.reset (processSpec.sampleRate, 0.004);
        level.setCurrentAndTargetValue (0.8f);
        // Maps pan -1..1 to an angle of 0.65 to 1.35 times pi/4; cos and sin of it keep the power
        // constant, and pan 0 gives 0.707 on each side.
        const auto angle = (pan * 0.35f + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        panLeft.setCurrentAndTargetValue (std::cos (angle));
        panRight.setCurrentAndTargetValue (std::sin (angle));
    }

    void start (int note)
    {
        oscillator.setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (note));
        // Velocity starts at zero and ramps to 0.9 over 4 ms on the first note; later notes leave
        // it there.
        velocity.setTargetValue (0.9f);
        envelope.noteOn();
        // With the envelope at 1 the cutoff target starts at 4 times 2000 Hz, 8000 Hz, and decays
        // toward 2000 Hz.
        filterEnvelope = 1.0f;
    }

    void render (juce::AudioBuffer<float>& buffer, const float* gain)
    {
        auto* outLeft = buffer.getWritePointer (0);
        auto* outRight = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            filterEnvelope *= filterEnvelopeCoefficient;
            const auto target = juce::jlimit (180.0f, 12000.0f, (filterEnvelope * 3.0f + 1.0f) * cutoff);
            smoothedCutoff += (target - smoothedCutoff) * smoothing;

            // Every 16th sample: 32 coefficient updates per 512-sample block.
            if ((i & 15) == 0)
                filter.setCutoffFrequency (smoothedCutoff);

            const auto x = oscillator.processSample (0.0f) * envelope.getNextSample();
            const auto y = filter.processSample (0, x) * gain[i] * level.getNextValue() * velocity.getNextValue();
            // Voices add into the buffer, so it must be cleared before each block.
            outLeft[i] += panLeft.getNextValue() * y;
            outRight[i] += panRight.getNextValue() * y;
        }
    }

private:
    juce::dsp::Oscillator<float> oscillator;
    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::ADSR envelope;
    juce::SmoothedValue<float> level, velocity, panLeft, panRight;
    float filterEnvelope = 0.0f, filterEnvelopeCoefficient = 0.0f;
    float cutoff = 2000.0f, smoothedCutoff = 2000.0f, smoothing = 0.0f;
};

void juceDspBaseline (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    const juce::dsp::ProcessSpec processSpec{ sampleRate, (juce::uint32) blockSize, 1 };
    std::vector<JuceVoice> voices ((size_t) numVoices);

    for (int v = 0; v < numVoices; ++v)
        voices[(size_t) v].prepare (processSpec,
                                    numVoices > 1 ? (float) v / (float) (numVoices - 1) * 2.0f - 1.0f : 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::SmoothedValue<float> mixGain (1.0f);
    mixGain.reset (sampleRate, 0.02);
    // Eight voices ramp from 1 down to about 0.354 over 20 ms.
    mixGain.setTargetValue (1.0f / std::sqrt ((float) numVoices));
    // Filled once per block and shared, so every voice gets the same per-sample mix gain.
    std::array<float, blockSize> gain{};
    int block = 0;

    for (auto _ : state)
    {
        if (block++ % blocksPerNote == 0)
            for (int v = 0; v < numVoices; ++v)
                voices[(size_t) v].start (rootOf (v) + 12);

        buffer.clear();

        for (auto& g : gain)
            g = mixGain.getNextValue();

        for (auto& voice : voices)
            voice.render (buffer, gain.data());

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Items are samples, so the reported rate is samples rendered per second.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
}

BENCHMARK (voiceBank)->Arg (1)->Arg (8);
BENCHMARK (juceDspBaseline)->Arg (1)->Arg (8);

BENCHMARK_MAIN();
