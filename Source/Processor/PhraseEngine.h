/*
 * A phrase engine that does nothing. Every method ignores its arguments, renderBlockEvents reports
 * zero events, and neither regeneration nor MIDI file writing ever succeeds.
 */
#pragma once

#include "Processor/PadMask.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/* One event of a block: where it falls in samples, which pad, and at what velocity. */
struct EngineEvent
{
    std::int32_t sampleOffset = 0;
    std::uint8_t pad = 0;
    float velocity = 1.0f;
};

struct PlayedPadRing
{
};

class PhraseEngine
{
public:
    static constexpr int maxEventsPerBlock = 64;

    void prepare (double) noexcept {}
    void configure (int, float, float, float, int, PadMask, int) noexcept {}
    bool applyPendingRegeneration() { return false; }
    void resetPlayback() noexcept {}
    void requestRetrigger (int) noexcept {}
    std::uint64_t getPendingRegenerations() const noexcept { return 0; }
    int renderBlockEvents (int, bool, bool, double, int, int, double, EngineEvent*, int) noexcept { return 0; }
    bool writePhraseMidiFile (const juce::File&, int, float, double, int, int, bool) const { return false; }
};
