#include "Processor/Engine/PlayedPadBatch.h"

int readPlayedPadBatch (PlayedPadRing& ring, PlayedPadBatch& batch) noexcept
{
    const auto written = ring.getWriteCount();
    auto next = ring.getReadCount();

    if (written - next > (std::uint32_t) PlayedPadRing::size)
        next = written - (std::uint32_t) PlayedPadRing::size;

    int taken = 0;

    for (; next != written && taken < playedPadBatchSize; ++next, ++taken)
        batch[(size_t) taken] = { ring.getEntry (next), next + 1 };

    ring.setReadCount (next);
    return taken;
}
