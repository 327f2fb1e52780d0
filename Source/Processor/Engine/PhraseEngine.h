#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/Engine/PhraseGenerator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace juce
{
class File;
}

/** One note start of an audio block. */
struct EngineEvent
{
    std::int32_t sampleOffset = 0;
    std::uint8_t pad = 0;
    float velocity = 1.0f;
};

/** The pads the audio thread played, for the pad grid. One writer (the audio thread) and one reader with its own
    read position (PlayedPadReader). An entry is stored before writeCount moves past it, so a reader that loads
    writeCount first sees it. */
class PlayedPadRing
{
public:
    static constexpr int size = 64;

    PlayedPadRing() noexcept;

    void push (int pad) noexcept;

    std::uint32_t getWriteCount() const noexcept { return writeCount.load (std::memory_order_acquire); }
    /** Entry n of all that were written; -1 marks a playback reset, which the reader skips. */
    int getEntry (std::uint32_t n) const noexcept { return entries[n % size].load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<std::int32_t>, size> entries;
    std::atomic<std::uint32_t> writeCount{ 0 };
};

class PhraseLibrary;

/** Holds the phrase configuration and three phrase slots, and turns the playing phrase into the note events of
    each audio block. The audio thread configures and renders, and plays a phrase only when it was made from the
    settings it holds: its own slots', or one made ahead in a library. Other threads generate and publish, one at
    a time, so the audio thread never waits, locks or allocates. */
class PhraseEngine
{
public:
    static constexpr int maxEventsPerBlock = 64;

    PhraseEngine() noexcept;

    /** Before the first block: phrases made ahead that the audio thread may play. */
    void setLibrary (const PhraseLibrary* libraryToUse) noexcept { library = libraryToUse; }

    /** Host preparation: sets the sample rate; the first call also resets playback. */
    void prepare (double newSampleRate) noexcept;

    /** Audio thread: an offline render makes every phrase its settings need in the block that needs it; in real
        time the block makes one at most every eighth of a second and leaves the others to generating threads. */
    void setOffline (bool isOffline) noexcept { offline = isOffline; }

    /** Audio thread, every block: takes the settings of the phrase (division, feel, density, leap, rhythm, seed,
        allowed pads; the hash and the bar length are the engine's own). Only counts a pending regeneration when
        something changed. `publishedBeforeReading` is getPhrasesPublishedAhead() as read before the settings were:
        settings read before a phrase was published ahead may be older than that phrase. */
    void configure (const PhraseConfig& settings, std::uint64_t publishedBeforeReading) noexcept;
    /** The same for settings read on this thread just now. */
    void configure (const PhraseConfig& settings) noexcept { configure (settings, getPhrasesPublishedAhead()); }

    /** One generating thread at a time: generates the phrase of the audio thread's settings into the free slot and
        publishes it; true when the counter could be cleared. It waits until the audio thread has read its settings
        after the last phrase published ahead, which older settings must not replace. */
    bool applyPendingRegeneration();

    /** One generating thread at a time: generates and publishes the phrase of these settings at once, so that the
        blocks that take them play it even while no other thread runs. */
    void publishPhraseFor (const PhraseConfig& settings);

    /** How many phrases publishPhraseFor has published. */
    std::uint64_t getPhrasesPublishedAhead() const noexcept { return phrasesPublishedAhead.load(); }

    /** The bar length of the audio thread's settings, in ticks. */
    int getTicksPerBar() const noexcept { return config.ticksPerBar.load(); }

    /** Audio thread: forgets the position and asks for a fresh phrase. */
    void resetPlayback() noexcept;

    std::uint64_t getPendingRegenerations() const noexcept { return pendingRegenerations.load(); }

    /** Audio thread, before renderBlockEvents: a new key should sound the phrase's next note at this offset. */
    void requestRetrigger (int sampleOffset) noexcept;

    /** Audio thread: the note starts of one block sorted by offset, at most min(capacity, 64). */
    int renderBlockEvents (int numSamples, bool gateOpen, bool freeRunning, double bpm, int numerator, int denominator,
                           double hostPpq, EngineEvent* events, int capacity) noexcept;

    /** Message thread: one cycle of the current phrase over a root as a Standard MIDI File. */
    bool writePhraseMidiFile (const juce::File& file, int root, float velocity, double bpm, int numerator,
                              int denominator, bool below) const;

    PlayedPadRing& getPlayedPads() noexcept { return playedPads; }
    const PlayedPadRing& getPlayedPads() const noexcept { return playedPads; }
    /** Whether the phrase playing, or the one published to play next, has notes. */
    bool isPublishedNonEmpty() const noexcept { return publishedNonEmpty.load(); }

    /** A consistent copy of the configuration; false when the audio thread was writing it. */
    bool snapshotConfig (PhraseConfig& snapshot) const noexcept;

private:
    // The configuration as the audio thread writes it, readable from the message thread. The sequence is odd
    // while a write is in progress, so a snapshot never mixes two configurations.
    struct SharedConfig
    {
        std::atomic<std::int32_t> division{ PhraseConfig{}.division }, feel{ PhraseConfig{}.feel },
            seed{ PhraseConfig{}.seed }, ticksPerBar{ PhraseConfig{}.ticksPerBar };
        std::atomic<float> density{ PhraseConfig{}.density }, leap{ PhraseConfig{}.leap },
            rhythm{ PhraseConfig{}.rhythm };
        std::atomic<PadMask> allowed{ PhraseConfig{}.allowed };
        std::atomic<std::uint64_t> configHash{ PhraseConfig{}.configHash };
        std::atomic<std::uint32_t> sequence{ 0 };
    };

    struct RetriggerRequest
    {
        bool pending = false;
        std::int32_t sampleOffset = 0;
    };

    // Ticks a retrigger already played, so the scan does not play them again.
    struct RetriggeredTicks
    {
        std::array<std::int64_t, 8> ticks{};
        std::int32_t head = 0, count = 0;

        void clear() noexcept { head = count = 0; }
        void push (std::int64_t tick) noexcept;
        void pop() noexcept;
        std::int64_t front() const noexcept { return ticks[(std::size_t) head]; }
        void dropBefore (std::int64_t tick) noexcept;
        // True, and forgets it, when a retrigger played this tick.
        bool take (std::int64_t tick) noexcept;
    };

    int findFreeSlot() const noexcept;
    void generateAndPublish (const PhraseConfig& settings) noexcept;
    bool isReady (std::uint64_t settingsHash, int ticksPerBar) const noexcept;
    void setTicksPerBar (int ticksPerBar) noexcept;
    void followSettings (int numSamples) noexcept;
    bool adoptPublishedSlotOf (std::uint64_t settingsHash, int ticksPerBar) noexcept;
    void playOutsideTheSlots (const PhraseSlot& slot) noexcept;
    bool mayMakePhraseInBlock() const noexcept;
    void play (const PhraseSlot& slot) noexcept;
    void followBarLength (int ticksPerBar) noexcept;
    void closeGate (double start) noexcept;
    void restartScanAfterJump (double start, double blockQuarters) noexcept;
    void restartScan() noexcept;
    int writeBlockEvents (const PhraseSlot& slot, int numSamples, double start, double end, double bpm,
                          double blockQuarters, EngineEvent* events, int capacity) noexcept;
    int renderRetrigger (const PhraseSlot& slot, int numSamples, double start, double blockQuarters,
                         EngineEvent* events) noexcept;
    int scanBlock (const PhraseSlot& slot, int numSamples, double start, double end, double bpm, EngineEvent* events,
                   int eventCount, int capacity) noexcept;
    bool generateCurrentPhrase (PhraseSlot& slot, int ticksPerBar) const;

    double sampleRate = 44100.0;
    bool prepared = false;
    const PhraseLibrary* library = nullptr;
    std::array<PhraseSlot, 3> slots{};
    // The settings each slot holds the phrase of, as their hash and bar length; null settings while it is made.
    std::array<std::atomic<std::uint64_t>, 3> slotHashes{};
    std::array<std::atomic<std::int32_t>, 3> slotBars{};
    std::atomic<std::uint64_t> slotWord{ 0 };
    // The audio thread's phrase: one of the slots, one of the library's or one it made itself.
    const PhraseSlot* playing = nullptr;
    std::atomic<std::uint64_t> playingHash{ 0 };
    std::atomic<std::int32_t> playingBar{ 0 };
    std::array<PhraseSlot, 2> blockSlots{};
    int nextBlockSlot = 0;
    bool offline = false;
    double samplesSinceBlockPhrase = 1.0e18;
    SharedConfig config;
    std::atomic<std::uint64_t> pendingRegenerations{ 0 };
    // Phrases published ahead, and of them those that the configuration has caught up with.
    std::atomic<std::uint64_t> phrasesPublishedAhead{ 0 }, phrasesConfiguredFor{ 0 };
    bool configured = false;
    double lastBlockStart = 0.0;
    double freeRunPosition = 0.0;
    bool positionValid = false;
    bool gateWasOpen = false;
    std::atomic<bool> publishedNonEmpty{ false };
    PlayedPadRing playedPads;
    RetriggerRequest retriggerRequest;
    std::int64_t nextScanTick = 0;
    bool scanPending = false;
    RetriggeredTicks retriggeredTicks;
};
