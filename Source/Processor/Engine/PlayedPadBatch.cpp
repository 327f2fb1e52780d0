/*
 * Copies pending played-pad entries into a batch. readCount counts how many of the ring's writes
 * this reader has consumed.
 */
#include "Processor/Engine/PlayedPadBatch.h"

#include "Processor/Engine/PhraseEngine.h"

int PlayedPadReader::read (const PlayedPadRing& ring, PlayedPadBatch& batch) noexcept
{
    const auto written = ring.getWriteCount();
    auto next = readCount;

    // Unsigned subtraction keeps the gap right even after the write count wraps.
    if (written - next > (std::uint32_t) PlayedPadRing::size)
        next = written - (std::uint32_t) PlayedPadRing::size;

    int taken = 0;

    for (; next != written && taken < playedPadBatchSize; ++next, ++taken)
        batch[(size_t) taken] = { ring.getEntry (next), next + 1 };

    readCount = next;
    return taken;
}
