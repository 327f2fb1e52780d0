/*
 * Generates in advance the phrases of a fixed list of settings, one set per bar length, and lets
 * the audio thread look them up without locking. prepare builds a whole set under the mutex and
 * only then publishes its pointer with release ordering, and find reads it with acquire ordering,
 * so a reader never sees a half-made set. madeSets owns every set that the array points to.
 */
#include "Processor/Engine/PhraseLibrary.h"

struct PhraseLibrary::Set
{
    int ticksPerBar = 0;
    std::vector<PhraseSlot> phrases;
};

PhraseLibrary::PhraseLibrary (std::vector<PhraseConfig> settingsToMake)
    : settings (std::move (settingsToMake))
{
}

PhraseLibrary::~PhraseLibrary() = default;

void PhraseLibrary::prepare (int ticksPerBar)
{
    const std::lock_guard<std::mutex> lock (making);

    // A bar length that already has a set, or a full table, leaves everything unchanged.
    if (findSet (ticksPerBar) != nullptr || madeSets.size() >= (size_t) maxSets)
        return;

    auto set = std::make_unique<Set>();
    set->ticksPerBar = ticksPerBar;
    set->phrases.resize (settings.size());

    for (size_t i = 0; i < settings.size(); ++i)
    {
        auto config = settingsAsKept (settings[i]);
        config.ticksPerBar = ticksPerBar;
        generatePhrase (set->phrases[i], config);
    }

    // The index taken before push_back makes entry i match madeSets[i]; the store comes after
    // every phrase is filled.
    sets[madeSets.size()].store (set.get(), std::memory_order_release);
    madeSets.push_back (std::move (set));
}

const PhraseLibrary::Set* PhraseLibrary::findSet (int ticksPerBar) const noexcept
{
    for (const auto& entry : sets)
    {
        const auto* set = entry.load (std::memory_order_acquire);

        // Entries are filled in order, so the first null means no later entry is set.
        if (set == nullptr)
            return nullptr;

        if (set->ticksPerBar == ticksPerBar)
            return set;
    }

    return nullptr;
}

const PhraseSlot* PhraseLibrary::find (std::uint64_t settingsHash, int ticksPerBar) const noexcept
{
    if (const auto* set = findSet (ticksPerBar))
        for (const auto& phrase : set->phrases)
            if (phrase.settingsHash == settingsHash)
                return &phrase;

    return nullptr;
}
