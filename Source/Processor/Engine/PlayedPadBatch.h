#pragma once

#include <array>
#include <cstdint>

class PlayedPadRing;

/** One entry read from the played-pad ring: the pad as the audio thread wrote it (-1 marks a playback reset) and
    its sequence, the 1-based count of the entry among all ever written (never 0 for a real entry). */
struct PlayedPadEntry
{
    int pad = -1;
    std::uint32_t sequence = 0;
};

constexpr int playedPadBatchSize = 16;
using PlayedPadBatch = std::array<PlayedPadEntry, playedPadBatchSize>;

/** The one reader of a played-pad ring and its place in it, which lives as long as the ring (an editor opened
    again goes on where the last one stopped). */
class PlayedPadReader
{
public:
    /** Takes up to one batch of the pending entries, oldest first, and moves past them. A reader more than a
        ring's length behind skips to the newest entries, the older ones being overwritten already. Returns how
        many entries were taken, 0 when none was pending. */
    int read (const PlayedPadRing& ring, PlayedPadBatch& batch) noexcept;

private:
    // Tests read the state through this (tests/unit/support/EngineTestAccess.h).
    friend struct EngineTestAccess;

    std::uint32_t readCount = 0;
};
