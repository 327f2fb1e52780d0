/*
 * Tests how a reader takes pad entries from a played-pad ring. The ring numbers each push with a
 * sequence starting at 1. Each read copies at most sixteen pending entries into a fixed batch and
 * returns how many it took. A reader more than sixty-four entries behind skips to the newest
 * sixty-four, and reading allocates nothing.
 */
#include "Processor/Engine/PlayedPadBatch.h"
#include "AllocationCounter.h"
#include "EngineTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every batch the reader takes until nothing is pending.
std::vector<std::vector<PlayedPadEntry>> drainAll (const PlayedPadRing& ring, PlayedPadReader& reader)
{
    std::vector<std::vector<PlayedPadEntry>> batches;
    PlayedPadBatch batch;

    // Stops at the first read that returns zero; only the first taken entries of a batch are
    // valid.
    for (auto taken = reader.read (ring, batch); taken > 0; taken = reader.read (ring, batch))
        batches.emplace_back (batch.begin(), batch.begin() + taken);

    return batches;
}

void pushPads (PlayedPadRing& ring, int count, int firstPad = 0)
{
    // Pads wrap at 49 so that each entry's pad can be checked against its sequence.
    for (int i = 0; i < count; ++i)
        ring.push ((firstPad + i) % 49);
}
}

TEST (PlayedPadBatch, PendingEntriesComeInBatchesOfSixteenWithTheirSequences)
{
    PlayedPadRing ring;
    PlayedPadReader reader;
    pushPads (ring, 3);
    // Draining the first three leaves the reader caught up, so the next pushes start at sequence
    // 4.
    drainAll (ring, reader);
    pushPads (ring, 20, 10);

    const auto batches = drainAll (ring, reader);

    ASSERT_EQ (batches.size(), 2u);
    EXPECT_EQ (batches[0].size(), 16u);
    EXPECT_EQ (batches[1].size(), 4u);

    std::uint32_t sequence = 4;
    int pad = 10;

    for (const auto& batch : batches)
        for (const auto& entry : batch)
        {
            EXPECT_EQ (entry.sequence, sequence++);
            EXPECT_EQ (entry.pad, pad++);
        }

    // After draining, the reader's count matches every write.
    EXPECT_EQ (EngineTestAccess::getReadCount (reader), ring.getWriteCount());
}

TEST (PlayedPadBatch, AReaderFarBehindReadsOnlyTheNewestSixtyFour)
{
    struct Case
    {
        int pending;
        std::uint32_t firstSequence;
        int expectedCount;
    };

    // With 100 pending only sequences 37 to 100, the newest 64, are read, and 1000 gives 937 on;
    // exactly 64 loses nothing.
    for (const auto& c : { Case{ 64, 1, 64 }, Case{ 65, 2, 64 }, Case{ 100, 37, 64 }, Case{ 1000, 937, 64 } })
    {
        PlayedPadRing ring;
        PlayedPadReader reader;
        pushPads (ring, c.pending);

        int count = 0;
        std::uint32_t expectedSequence = c.firstSequence;

        for (const auto& batch : drainAll (ring, reader))
            for (const auto& entry : batch)
            {
                EXPECT_EQ (entry.sequence, expectedSequence) << c.pending;
                EXPECT_EQ (entry.pad, (int) ((entry.sequence - 1) % 49)) << "the slot still holds that entry";
                ++expectedSequence;
                ++count;
            }

        EXPECT_EQ (count, c.expectedCount) << c.pending;
        // The read count still reaches every write, skipped entries included.
        EXPECT_EQ (EngineTestAccess::getReadCount (reader), (std::uint32_t) c.pending);
    }
}

TEST (PlayedPadBatch, PassesResetMarkersOnAndAllocatesNothing)
{
    PlayedPadRing ring;
    ring.push (5);
    // -1 is a reset marker and is carried through like any pad.
    ring.push (-1);
    ring.push (7);
    PlayedPadReader reader;
    PlayedPadBatch batch;

    // Started after the ring, reader and batch exist, so only the two reads are counted.
    const ScopedAllocationCounter allocations;
    const auto taken = reader.read (ring, batch);
    const auto takenAfter = reader.read (ring, batch);
    EXPECT_EQ (allocations.getCount(), 0u);

    ASSERT_EQ (taken, 3);
    EXPECT_EQ (batch[1].pad, -1);
    EXPECT_EQ (batch[1].sequence, 2u);
    EXPECT_EQ (takenAfter, 0);
}
