/*
 * Times two parts of the phrase code with Google Benchmark: generating the largest phrase into one
 * slot, and rendering blocks from an engine whose tempo crowds many steps into each block and
 * which is asked to retrigger on every block. Each benchmark builds its slot or engine once,
 * before the timed loop, so the timings cover only generation or rendering. The engine keeps its
 * position across iterations, so the blocks play on through the phrase rather than repeating the
 * first block.
 */
#include "PhraseSettings.h"
#include "Processor/Engine/PhraseEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The largest phrase: 4096 ticks, triplet sixteenths (a step every 8 ticks), every pad allowed.
void generateLargestPhrase (benchmark::State& state)
{
    PhraseConfig config;
    config.division = 3;
    config.feel = 2;
    config.density = 0.6f;
    config.leap = 0.5f;
    config.rhythm = 0.7f;
    config.allowed = PadMasks::allPads;
    config.ticksPerBar = 4096;
    // The slot is made once and regenerated in place on every iteration, so allocating it is not
    // part of the timing.
    auto slot = std::make_unique<PhraseSlot>();

    for (auto _ : state)
    {
        generatePhrase (*slot, config);
        // Reading the hash through DoNotOptimize keeps the compiler from dropping a generation
        // whose result is never used.
        benchmark::DoNotOptimize (slot->generatorHash);
    }
}

// A block that holds the full 64 note starts, with swing and timing offsets, and a retrigger.
void renderDenseBlock (benchmark::State& state)
{
    auto engine = std::make_unique<PhraseEngine>();
    engine->prepare (48000.0);
    engine->configure (phraseSettings (3, 1.0f, 0.5f, 1.0f, 11, PadMasks::allPads, 2));
    // The configured phrase is generated here, before timing starts, rather than inside the first
    // timed block.
    engine->applyPendingRegeneration();

    constexpr int blockSize = 512;
    // At 48 ticks a quarter note, 72 steps of 8 ticks are 576 ticks, which is 12 quarter notes per
    // block.
    const double blockQuarters = 72.0 * 8.0 / 48.0; // 72 steps of 8 ticks
    // A block lasts 512 / 48000 s, about 10.67 ms, and 12 quarter notes in that time need 12 × 60
    // / 0.010667 = 67500 quarter notes a minute.
    const double bpm = blockQuarters * 60.0 / (blockSize / 48000.0);
    EngineEvent events[PhraseEngine::maxEventsPerBlock];
    double position = 0.0;
    int count = 0;

    for (auto _ : state)
    {
        engine->requestRetrigger (100);
        count = engine->renderBlockEvents (blockSize, true, false, bpm, 4, 4, position, events,
                                           PhraseEngine::maxEventsPerBlock);
        benchmark::DoNotOptimize (events);
        // Advancing the position by one block's length makes each iteration continue the transport
        // instead of replaying the same block.
        position += blockQuarters;
    }

    // Only the last block's event count is reported.
    state.counters["events"] = count;
}
}

BENCHMARK (generateLargestPhrase)->Unit (benchmark::kMicrosecond);
BENCHMARK (renderDenseBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
