#include "../../phrase/PhraseSettings.h"
#include "AllocationCounter.h"

#include "Processor/Engine/PhraseEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// 32768 Hz at 3840 bpm: a block of 512 samples is exactly one quarter note (48 ticks), so sample offsets of
// the steps come out exact.
constexpr double sampleRate = 32768.0;
constexpr double quarterBpm = 3840.0;
constexpr int quarterBlock = 512;

enum Division
{
    half = 0,
    sixteenth = 3
};

class PhraseEngineTest : public ::testing::Test
{
protected:
    void makePhrase (int division, float density, PadMask allowed, int feel = 0)
    {
        engine->prepare (sampleRate);
        engine->configure (phraseSettings (division, density, 0.35f, 0.0f, 7, allowed, feel));
        ASSERT_TRUE (engine->applyPendingRegeneration());
    }

    int render (double ppq, int numSamples = quarterBlock, double bpm = quarterBpm, bool gate = true,
                bool freeRunning = false)
    {
        return engine->renderBlockEvents (numSamples, gate, freeRunning, bpm, 4, 4, ppq, events, 64);
    }

    std::vector<int> offsets (int count) const
    {
        std::vector<int> result;

        for (int i = 0; i < count; ++i)
            result.push_back (events[i].sampleOffset);

        return result;
    }

    // The phrase the engine plays, generated again from its configuration.
    std::unique_ptr<PhraseSlot> expectedPhrase() const
    {
        PhraseConfig config;
        EXPECT_TRUE (engine->snapshotConfig (config));
        auto slot = std::make_unique<PhraseSlot>();
        generatePhrase (*slot, config);
        return slot;
    }

    std::unique_ptr<PhraseEngine> engine = std::make_unique<PhraseEngine>();
    EngineEvent events[PhraseEngine::maxEventsPerBlock];
};

const std::vector<int> sixteenthsOfAQuarter{ 0, 128, 256, 384 };
}

TEST_F (PhraseEngineTest, ConfigureCountsARegenerationOnlyWhenSomethingChanged)
{
    engine->configure (phraseSettings (2, 0.5f, 0.0f, 0.0f, 1, 1, 0));
    EXPECT_EQ (engine->getPendingRegenerations(), 1u);
    engine->configure (phraseSettings (2, 0.5f, 0.0f, 0.0f, 1, 1, 0));
    EXPECT_EQ (engine->getPendingRegenerations(), 1u);

    EXPECT_TRUE (engine->applyPendingRegeneration());
    EXPECT_EQ (engine->getPendingRegenerations(), 0u);
    EXPECT_FALSE (engine->applyPendingRegeneration());

    // The hash sees thousandths: a change below that is no change.
    engine->configure (phraseSettings (2, 0.5004f, 0.0f, 0.0f, 1, 1, 0));
    EXPECT_EQ (engine->getPendingRegenerations(), 0u);
    engine->configure (phraseSettings (2, 0.6f, 0.0f, 0.0f, 1, 1, 0));
    EXPECT_EQ (engine->getPendingRegenerations(), 1u);

    // Raw values are hashed; the stored ones are clamped.
    engine->configure (phraseSettings (9, 7.0f, -1.0f, 2.0f, 1, 1, 5));
    PhraseConfig config;
    ASSERT_TRUE (engine->snapshotConfig (config));
    EXPECT_EQ (config.division, 3);
    EXPECT_EQ (config.feel, 2);
    EXPECT_EQ (config.density, 1.0f);
    EXPECT_EQ (config.leap, 0.0f);
    EXPECT_EQ (config.rhythm, 1.0f);
}

TEST_F (PhraseEngineTest, HostPositionPlaysTheStepsAndFollowsJumps)
{
    makePhrase (sixteenth, 1.0f, PadMasks::allPads);
    const auto phrase = expectedPhrase();

    for (int quarter = 0; quarter < 3; ++quarter)
    {
        ASSERT_EQ (render (quarter), 4);
        EXPECT_EQ (offsets (4), sixteenthsOfAQuarter);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (events[i].pad, phrase->stepAt (quarter * 48 + i * 12).pad);
    }

    // A loop back and a jump forward both play the new window normally.
    ASSERT_EQ (render (0.0), 4);
    EXPECT_EQ (events[0].pad, phrase->stepAt (0).pad);
    ASSERT_EQ (render (20.0), 4);
    EXPECT_EQ (offsets (4), sixteenthsOfAQuarter);
    EXPECT_EQ (events[0].pad, phrase->stepAt (20 * 48).pad);
}

TEST_F (PhraseEngineTest, GateAndFreeRunning)
{
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);

    // While the gate is closed the free-running position stands still.
    for (int block = 0; block < 5; ++block)
        EXPECT_EQ (render (99.0, quarterBlock, quarterBpm, false, true), 0);

    ASSERT_EQ (render (99.0, quarterBlock, quarterBpm, true, true), 4);
    EXPECT_EQ (offsets (4), sixteenthsOfAQuarter);
    ASSERT_EQ (render (99.0, quarterBlock / 2, quarterBpm, true, true), 2);
    EXPECT_EQ (offsets (2), (std::vector<int>{ 0, 128 }));

    engine->resetPlayback();
    ASSERT_EQ (render (99.0, quarterBlock, quarterBpm, true, true), 4);
    EXPECT_EQ (offsets (4), sixteenthsOfAQuarter);

    // A host position that is not a number yields nothing and leaves the state as it was.
    ASSERT_EQ (render (0.0), 4);
    EXPECT_EQ (render (std::nan ("")), 0);
    EXPECT_EQ (render (1.0), 4);
}

TEST_F (PhraseEngineTest, InvalidTempoAndSampleRateFallBack)
{
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);
    engine->prepare (std::nan ("")); // 44100 Hz

    // 120 bpm at 44100 Hz: a sixteenth note lasts 5512.5 samples.
    ASSERT_EQ (render (0.0, 12000, std::nan ("")), 3);
    EXPECT_EQ (offsets (3), (std::vector<int>{ 0, 5512, 11025 }));
    ASSERT_EQ (render (0.0, 12000, -5.0), 3);
    EXPECT_EQ (offsets (3), (std::vector<int>{ 0, 5512, 11025 }));
}

TEST_F (PhraseEngineTest, RetriggerSoundsTheNextNoteAtTheKeysOffsetAndOnlyOnce)
{
    makePhrase (half, 1.0f, PadMasks::allPads);
    const auto phrase = expectedPhrase();

    // From tick 24 the next half-note step is tick 96, which the scan reaches in the next block.
    engine->requestRetrigger (100);
    ASSERT_EQ (render (0.5), 1);
    EXPECT_EQ (events[0].sampleOffset, 100);
    EXPECT_EQ (events[0].pad, phrase->stepAt (96).pad);
    EXPECT_EQ (events[0].velocity, phrase->stepAt (96).velocity);

    EXPECT_EQ (render (1.5), 0) << "tick 96 already sounded";
    EXPECT_EQ (render (2.5), 0);
    ASSERT_EQ (render (3.5), 1);
    EXPECT_EQ (events[0].pad, phrase->stepAt (192).pad);
}

TEST_F (PhraseEngineTest, RetriggerAtTheEndOfABlockIsNotPlayedAgainByTheNext)
{
    makePhrase (sixteenth, 1.0f, PadMasks::allPads);
    const auto phrase = expectedPhrase();
    const int block = quarterBlock / 4; // 12 ticks, one sixteenth

    // The last sample of the block lies under tick 11; the next step, tick 12, starts the following block.
    engine->requestRetrigger (block - 1);
    ASSERT_EQ (render (0.0, block), 2);
    EXPECT_EQ (offsets (2), (std::vector<int>{ 0, block - 1 }));
    EXPECT_EQ (events[1].pad, phrase->stepAt (12).pad);

    EXPECT_EQ (render (0.25, block), 0) << "tick 12 was played by the retrigger";
    ASSERT_EQ (render (0.5, block), 1);
    EXPECT_EQ (events[0].pad, phrase->stepAt (24).pad);
}

TEST_F (PhraseEngineTest, MoreThan64EventsResumeAtOffsetZeroInTheNextBlock)
{
    makePhrase (sixteenth, 1.0f, PadMasks::allPads, 2); // triplet sixteenths: a step every 8 ticks
    const auto phrase = expectedPhrase();

    // 70 steps in a block of 560 ticks.
    const double blockQuarters = 560.0 / 48.0;
    const double bpm = blockQuarters * 60.0 / (quarterBlock / sampleRate);

    ASSERT_EQ (render (0.0, quarterBlock, bpm), 64);
    EXPECT_EQ (events[63].pad, phrase->stepAt (504).pad);

    // The next block starts with the six left over (ticks 512..552) at offset 0, then a retrigger asked for at
    // offset 0 comes before them.
    engine->requestRetrigger (0);
    ASSERT_EQ (render (blockQuarters, quarterBlock, bpm), 64);
    EXPECT_EQ (events[0].pad, phrase->stepAt (560).pad);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (events[1 + i].sampleOffset, 0);
        EXPECT_EQ (events[1 + i].pad, phrase->stepAt (512 + 8 * i).pad);
    }

    EXPECT_GT (events[7].sampleOffset, 0) << "tick 560 is not played twice";
    EXPECT_EQ (events[7].pad, phrase->stepAt (568).pad);

    for (int i = 1; i < 64; ++i)
        EXPECT_LE (events[i - 1].sampleOffset, events[i].sampleOffset);

    // A loop back drops what was left over and plays the new window from its start.
    ASSERT_EQ (render (0.0, quarterBlock, bpm), 64);
    EXPECT_EQ (events[0].pad, phrase->stepAt (0).pad);
    EXPECT_GT (events[1].sampleOffset, 0);
}

TEST_F (PhraseEngineTest, TimeSignatureSetsTheBarAndAsksForOnePhrase)
{
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);
    EXPECT_EQ (engine->getPendingRegenerations(), 0u);

    for (int block = 0; block < 3; ++block)
        engine->renderBlockEvents (quarterBlock, true, false, quarterBpm, 6, 8, block, events, 64);

    EXPECT_EQ (engine->getPendingRegenerations(), 1u);
    EXPECT_TRUE (engine->applyPendingRegeneration());
    EXPECT_EQ (expectedPhrase()->stepCount, 288);

    engine->renderBlockEvents (quarterBlock, true, false, quarterBpm, 7, 8, 0.0, events, 64);
    EXPECT_TRUE (engine->applyPendingRegeneration());
    EXPECT_EQ (expectedPhrase()->stepCount, 336);
}

TEST_F (PhraseEngineTest, APhrasePublishedAheadPlaysWithItsSettingsAndNoOlderOneReplacesIt)
{
    const auto older = phraseSettings (sixteenth, 1.0f, 0.35f, 0.0f, 7, PadMasks::rootPad, 0);
    const auto newer = phraseSettings (half, 1.0f, 0.35f, 0.0f, 7, PadMasks::rootPad, 0);
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);
    engine->resetPlayback(); // a regeneration of the audio thread's own, older settings is still asked for

    const auto publishedBeforeTheBlockRead = engine->getPhrasesPublishedAhead();

    // Published ahead of the block that takes its settings: a block that read the older ones just before plays
    // theirs, and their regeneration does not replace the newer phrase.
    engine->publishPhraseFor (newer);
    engine->configure (older, publishedBeforeTheBlockRead);
    EXPECT_EQ (offsets (render (0.0)), sixteenthsOfAQuarter);
    EXPECT_FALSE (engine->applyPendingRegeneration());

    engine->configure (newer);
    EXPECT_EQ (offsets (render (2.0)), std::vector<int>{ 0 });
    EXPECT_TRUE (engine->applyPendingRegeneration());
    EXPECT_EQ (offsets (render (3.0)), std::vector<int>{});
}

TEST_F (PhraseEngineTest, ABlockMakesThePhraseItsSettingsNeedOfflineEveryTimeAndInRealTimeNowAndThen)
{
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);
    render (0.0);

    // No other thread makes anything here: a new setting plays from its own block, whatever the machine's speed.
    engine->setOffline (true);
    engine->configure (phraseSettings (half, 1.0f, 0.35f, 0.0f, 7, PadMasks::rootPad, 0));
    EXPECT_EQ (offsets (render (2.0)), std::vector<int>{ 0 });
    engine->configure (phraseSettings (sixteenth, 1.0f, 0.35f, 0.0f, 8, PadMasks::rootPad, 0));
    EXPECT_EQ (offsets (render (3.0)), sixteenthsOfAQuarter);

    // In real time a block makes one at most every eighth of a second (4096 samples here); until then the one
    // before plays on and a generating thread makes the new one.
    engine->setOffline (false);
    engine->configure (phraseSettings (half, 1.0f, 0.35f, 0.0f, 9, PadMasks::rootPad, 0));
    EXPECT_EQ (offsets (render (4.0)), sixteenthsOfAQuarter);
    EXPECT_TRUE (engine->applyPendingRegeneration());
    EXPECT_EQ (offsets (render (6.0)), std::vector<int>{ 0 });

    for (int quarter = 7; quarter < 15; ++quarter)
        render (quarter);

    engine->configure (phraseSettings (sixteenth, 1.0f, 0.35f, 0.0f, 10, PadMasks::rootPad, 0));
    EXPECT_EQ (offsets (render (15.0)), sixteenthsOfAQuarter);
}

TEST_F (PhraseEngineTest, EmptyPhrasePlaysNothing)
{
    makePhrase (sixteenth, 0.0f, PadMasks::allPads);
    EXPECT_FALSE (engine->isPublishedNonEmpty());
    const auto written = engine->getPlayedPads().getWriteCount();

    engine->requestRetrigger (10);
    EXPECT_EQ (render (0.0), 0);
    EXPECT_EQ (render (1.0), 0);
    EXPECT_EQ (engine->getPlayedPads().getWriteCount(), written);
}

TEST_F (PhraseEngineTest, PlayedPadsGoIntoTheRing)
{
    makePhrase (sixteenth, 1.0f, PadMasks::allPads);
    auto& ring = engine->getPlayedPads();
    const auto before = ring.getWriteCount();
    EXPECT_EQ (ring.getEntry (before - 1), -1) << "preparing reset the playback";

    ASSERT_EQ (render (0.0), 4);
    ASSERT_EQ (ring.getWriteCount(), before + 4);

    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ (ring.getEntry (before + i), events[i].pad);

    for (int block = 1; block <= 20; ++block)
        render (block);

    EXPECT_EQ (ring.getWriteCount(), before + 84) << "the count runs on past the ring's size";
    EXPECT_EQ (ring.getEntry (before + 83), events[3].pad);
}

TEST_F (PhraseEngineTest, WithoutAnEventArrayOnlyTheBookkeepingRuns)
{
    makePhrase (sixteenth, 1.0f, PadMasks::rootPad);
    engine->requestRetrigger (5);
    EXPECT_EQ (engine->renderBlockEvents (quarterBlock, true, false, quarterBpm, 4, 4, 0.0, nullptr, 64), 0);

    // The request was used up and the position carries on.
    ASSERT_EQ (render (1.0), 4);
    EXPECT_EQ (offsets (4), sixteenthsOfAQuarter);
}

TEST_F (PhraseEngineTest, AudioThreadCallsDoNotAllocate)
{
    makePhrase (sixteenth, 1.0f, PadMasks::allPads);

    const ScopedAllocationCounter allocations;
    engine->configure (phraseSettings (3, 1.0f, 0.35f, 0.0f, 7, PadMasks::allPads, 0));
    engine->requestRetrigger (17);
    render (0.0);
    render (1.0, quarterBlock, 400.0, true, true);
    engine->renderBlockEvents (quarterBlock, true, false, quarterBpm, 3, 4, 2.0, events, 64);
    engine->resetPlayback();
    engine->prepare (sampleRate);
    EXPECT_EQ (allocations.getCount(), 0u);
}
