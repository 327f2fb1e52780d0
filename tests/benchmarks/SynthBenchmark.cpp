#include "Processor/SynthVoiceBank.h"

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
        if (block++ % blocksPerNote == 0)
            for (int v = 0; v < numVoices; ++v)
                bank.noteOn (rootOf (v), rootOf (v) + 12, 0.9f);

        buffer.clear();
        bank.render (buffer, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The same job from JUCE's classes: a table-driven saw, a plucked ADSR, a state-variable low-pass whose
// cutoff follows a decaying envelope every 16 samples, level, pan and a 1/sqrt(n) mix gain.
class JuceVoice
{
public:
    JuceVoice()
        : oscillator ([] (float x) { return x / juce::MathConstants<float>::pi; }, 2048)
    {
    }

    void prepare (const juce::dsp::ProcessSpec& spec, float pan)
    {
        oscillator.prepare (spec);
        filter.prepare (spec);
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
        envelope.setSampleRate (spec.sampleRate);
        envelope.setParameters ({ 0.008f, 2.0f, 0.0f, 0.01f });
        filterEnvelopeCoefficient = std::exp (-6.9077554f / ((float) spec.sampleRate * 0.6f));
        const auto angle = (pan * 0.35f + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        left = std::cos (angle);
        right = std::sin (angle);
    }

    void start (int note)
    {
        oscillator.setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (note));
        envelope.noteOn();
        filterEnvelope = 1.0f;
    }

    void render (juce::AudioBuffer<float>& buffer, float gain)
    {
        auto* outLeft = buffer.getWritePointer (0);
        auto* outRight = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if ((i & 15) == 0)
                filter.setCutoffFrequency (juce::jlimit (180.0f, 12000.0f, (filterEnvelope * 3.0f + 1.0f) * cutoff));

            filterEnvelope *= filterEnvelopeCoefficient;
            const auto y =
                filter.processSample (0, oscillator.processSample (0.0f) * envelope.getNextSample()) * level * gain;
            outLeft[i] += left * y;
            outRight[i] += right * y;
        }
    }

private:
    juce::dsp::Oscillator<float> oscillator;
    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::ADSR envelope;
    float filterEnvelope = 0.0f, filterEnvelopeCoefficient = 0.0f;
    float cutoff = 2000.0f, level = 0.8f;
    float left = 0.7071f, right = 0.7071f;
};

void juceDspBaseline (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32) blockSize, 1 };
    std::vector<JuceVoice> voices ((size_t) numVoices);

    for (int v = 0; v < numVoices; ++v)
        voices[(size_t) v].prepare (spec, numVoices > 1 ? (float) v / (float) (numVoices - 1) * 2.0f - 1.0f : 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto gain = 1.0f / std::sqrt ((float) numVoices);
    int block = 0;

    for (auto _ : state)
    {
        if (block++ % blocksPerNote == 0)
            for (int v = 0; v < numVoices; ++v)
                voices[(size_t) v].start (rootOf (v) + 12);

        buffer.clear();

        for (auto& voice : voices)
            voice.render (buffer, gain);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
}

BENCHMARK (voiceBank)->Arg (1)->Arg (8);
BENCHMARK (juceDspBaseline)->Arg (1)->Arg (8);

BENCHMARK_MAIN();
