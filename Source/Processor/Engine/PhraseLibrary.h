#pragma once

#include "Processor/Engine/PhraseGenerator.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Phrases made ahead of time for a fixed list of settings, one set per bar length: the audio thread finds the
    phrase of its settings here without making anything. A set, once made, is never changed or freed, so one library
    serves every instance of the process. */
class PhraseLibrary
{
public:
    /** The settings to make phrases for; their bar length is ignored. */
    explicit PhraseLibrary (std::vector<PhraseConfig> settings);
    ~PhraseLibrary();

    /** Not on the audio thread: makes the set of this bar length unless it exists (a few milliseconds a phrase). */
    void prepare (int ticksPerBar);
    bool isPrepared (int ticksPerBar) const noexcept { return findSet (ticksPerBar) != nullptr; }

    /** Any thread, without waiting: the phrase of these settings, hashed as PhraseEngine hashes them, or null. */
    const PhraseSlot* find (std::uint64_t settingsHash, int ticksPerBar) const noexcept;

private:
    struct Set;
    const Set* findSet (int ticksPerBar) const noexcept;

    static constexpr int maxSets = 16;
    const std::vector<PhraseConfig> settings;
    std::array<std::atomic<const Set*>, maxSets> sets{};
    std::mutex making;
    std::vector<std::unique_ptr<Set>> madeSets;
};
