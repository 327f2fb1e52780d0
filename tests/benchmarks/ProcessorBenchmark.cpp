/*
 * Times processBlock for the densest play over one or eight held roots, under a play head that
 * always reports playing at 120 bpm in 4/4 and moves forward by one block each iteration.
 */
#include "DensestPlay.h"
#include "ProcessorTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setPpqPosition (ppq);
        return info;
    }

    double ppq = 0.0;
};

// The densest play over 1 or 8 held roots.
void processBlockDensest (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    Mivo1AudioProcessor processor;
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    playDensest (processor, midi, (int) state.range (0), sampleRate, blockSize);

    // One untimed block takes the note-ons and the deferred work runs, so timing starts with the
    // phrase already playing.
    processor.processBlock (buffer, midi);
    ProcessorTestAccess::runDeferredWork (processor);
    midi.clear();

    for (auto _ : state)
    {
        // 512 / 48000 s times 2 beats per second at 120 bpm moves the position about 0.0213
        // quarter notes per block.
        playHead.ppq += blockSize / sampleRate * 2.0;
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Audio seconds rendered as a rate over elapsed time: how many times faster than real time the
    // block runs.
    state.counters["realtime"] =
        benchmark::Counter ((double) blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
}
}

BENCHMARK (processBlockDensest)->Arg (1)->Arg (8)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
