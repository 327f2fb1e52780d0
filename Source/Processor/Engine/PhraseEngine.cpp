#include "Processor/Engine/PhraseEngine.h"

#include "Processor/Engine/HostTempo.h"
#include "Processor/Engine/PhraseLibrary.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr std::uint64_t lowHalf = 0xffffffffull;

// The slot word: the published slot in its upper half, the playing one in its lower half.
constexpr std::uint64_t slotWordOf (int published, int playing) noexcept
{
    return ((std::uint64_t) (std::uint32_t) published << 32) | (std::uint32_t) playing;
}

constexpr int publishedSlotOf (std::uint64_t word) noexcept
{
    return (int) (word >> 32);
}

constexpr int playingSlotOf (std::uint64_t word) noexcept
{
    return (int) (word & lowHalf);
}

// The playing half of the slot word while the audio thread plays a library's phrase.
constexpr int noSlot = 3;

// Positions beyond this many quarter notes are host garbage; they would overflow the tick arithmetic.
constexpr double largestPosition = 1.0e12;

// The settings of the phrase and their hash, into or out of the shared configuration: one atomic store or load a
// field.
template <typename From, typename To>
void copyPhraseSettings (const From& from, To& to) noexcept
{
    to.division = from.division;
    to.feel = from.feel;
    to.density = from.density;
    to.leap = from.leap;
    to.rhythm = from.rhythm;
    to.seed = from.seed;
    to.allowed = from.allowed;
    to.configHash = from.configHash;
}

bool isUsablePosition (double quarters) noexcept
{
    return std::isfinite (quarters) && std::abs (quarters) < largestPosition;
}

// A block in quarter notes, and where the free-running position goes after it.
struct BlockSpan
{
    double start, end, runPosition;
};

// Free running, the block ends at the free-running position, which moves only while the gate is open; otherwise
// it starts at the host's position.
BlockSpan blockSpanOf (bool freeRunning, bool gateOpen, double freeRunPosition, double hostPpq,
                       double blockQuarters) noexcept
{
    const double runPosition = (freeRunning && gateOpen) ? freeRunPosition + blockQuarters : freeRunPosition;

    if (freeRunning)
        return { runPosition - blockQuarters, runPosition, runPosition };

    return { hostPpq, hostPpq + blockQuarters, runPosition };
}

// The longest an off-beat step is delayed, in whole ticks.
std::int64_t largestDelayOf (const PhraseSlot& slot) noexcept
{
    const int stepLength = stepLengthTicks (slot.division, slot.feel);
    return (std::int64_t) std::ceil (offBeatDelay (stepLength, slot.division, slot.feel, slot.rhythm));
}

// What places the steps of one scan in its block: the block in ticks and the timing of the phrase.
struct ScanTiming
{
    const PhraseSlot& slot;
    double s, e;
    int numSamples;
    double bpm;
    std::int64_t largestDelay;
    float timingScale;
    int bar;
};

ScanTiming scanTimingOf (const PhraseSlot& slot, double s, double e, int numSamples, double bpm, int bar) noexcept
{
    return { slot, s, e, numSamples, bpm, largestDelayOf (slot), std::clamp (slot.rhythm, 0.0f, 1.0f), bar };
}

struct TickRange
{
    std::int64_t first, last;
};

// A scan goes on from where the last one stopped, or starts early enough to see a late (swung) tick that lands in
// this block.
TickRange ticksToScan (const ScanTiming& timing, bool continuing, std::int64_t nextTick) noexcept
{
    const auto last = (std::int64_t) std::ceil (timing.e - 1e-9);

    if (continuing)
        return { nextTick, std::max (last, nextTick - 1) };

    return { (std::int64_t) std::ceil (timing.s - 1e-9) - timing.largestDelay - 1, last };
}

// The sample of the block at which the step of a tick sounds, if it sounds in this block. A scan that goes on
// from the last block plays a tick it reached late at the block's start.
std::optional<double> positionInBlock (const ScanTiming& timing, std::int64_t tick, bool continuing) noexcept
{
    const auto& slot = timing.slot;
    const double t = humanizeOffset (slot.generatorHash, tick, timing.bar, timing.bpm) * timing.timingScale +
                     offBeatDelay (tick, slot.division, slot.feel, slot.rhythm) + (double) tick;
    double x = (t - timing.s) / (timing.e - timing.s) * timing.numSamples;

    if (x >= timing.numSamples - 1e-6)
        return std::nullopt;

    if (x < -1e-6)
    {
        if (! continuing)
            return std::nullopt;

        x = 0.0;
    }

    return std::max (x, 0.0);
}

void sortByOffset (EngineEvent* events, int count) noexcept
{
    for (int i = 1; i < count; ++i)
    {
        const auto event = events[i];
        int j = i;

        for (; j > 0 && events[j - 1].sampleOffset > event.sampleOffset; --j)
            events[j] = events[j - 1];

        events[j] = event;
    }
}
}

//==============================================================================
PlayedPadRing::PlayedPadRing() noexcept
{
    for (auto& entry : entries)
        entry.store (-1, std::memory_order_relaxed);
}

void PlayedPadRing::push (int pad) noexcept
{
    const auto n = writeCount.load (std::memory_order_relaxed);
    entries[n % size].store (pad, std::memory_order_relaxed);
    writeCount.store (n + 1, std::memory_order_release);
}

void PhraseEngine::RetriggeredTicks::push (std::int64_t tick) noexcept
{
    if (count == (int) ticks.size())
        pop();

    ticks[(size_t) ((head + count) % (int) ticks.size())] = tick;
    ++count;
}

void PhraseEngine::RetriggeredTicks::pop() noexcept
{
    head = (head + 1) % (int) ticks.size();
    --count;
}

void PhraseEngine::RetriggeredTicks::dropBefore (std::int64_t tick) noexcept
{
    while (count > 0 && front() < tick)
        pop();
}

bool PhraseEngine::RetriggeredTicks::take (std::int64_t tick) noexcept
{
    if (count == 0 || front() != tick)
        return false;

    pop();
    return true;
}

//==============================================================================
PhraseEngine::PhraseEngine() noexcept = default;

void PhraseEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;

    if (! prepared)
    {
        prepared = true;
        resetPlayback();
    }
}

void PhraseEngine::configure (const PhraseConfig& settings, std::uint64_t publishedBeforeReading) noexcept
{
    phrasesConfiguredFor = publishedBeforeReading;
    const auto next = settingsAsKept (settings);

    if (configured && next.configHash == config.configHash.load())
        return;

    config.sequence.fetch_add (1);
    copyPhraseSettings (next, config);
    config.sequence.fetch_add (1);

    configured = true;
    scanPending = false;
    pendingRegenerations.fetch_add (1);
}

void PhraseEngine::setTicksPerBar (int ticksPerBar) noexcept
{
    config.sequence.fetch_add (1);
    config.ticksPerBar = ticksPerBar;
    config.sequence.fetch_add (1);
}

bool PhraseEngine::snapshotConfig (PhraseConfig& snapshot) const noexcept
{
    const auto before = config.sequence.load();

    if ((before & 1) != 0)
        return false;

    copyPhraseSettings (config, snapshot);
    snapshot.ticksPerBar = config.ticksPerBar;
    return config.sequence.load() == before;
}

bool PhraseEngine::applyPendingRegeneration()
{
    const auto pending = pendingRegenerations.load();
    PhraseConfig snapshot;

    // A configuration of settings read before publishPhraseFor is older than the phrase it published.
    if (pending == 0 || phrasesConfiguredFor.load() != phrasesPublishedAhead.load() || ! snapshotConfig (snapshot))
        return false;

    if (! isReady (snapshot.configHash, snapshot.ticksPerBar))
    {
        generateAndPublish (snapshot);

        // A configuration that changed meanwhile is generated again on the next tick.
        if (config.configHash.load() != snapshot.configHash || config.ticksPerBar.load() != snapshot.ticksPerBar)
            return false;
    }

    auto expected = pending;
    return pendingRegenerations.compare_exchange_strong (expected, 0);
}

void PhraseEngine::publishPhraseFor (const PhraseConfig& settings)
{
    auto next = settingsAsKept (settings);
    next.ticksPerBar = config.ticksPerBar.load();
    phrasesPublishedAhead.fetch_add (1);

    if (const auto* made = library != nullptr ? library->find (next.configHash, next.ticksPerBar) : nullptr)
        publishedNonEmpty = made->nonEmpty != 0;
    else if (! isReady (next.configHash, next.ticksPerBar))
        generateAndPublish (next);
}

// Whether the audio thread can play the phrase of these settings without one being made: it plays it, or it is
// published, or in the library.
bool PhraseEngine::isReady (std::uint64_t settingsHash, int ticksPerBar) const noexcept
{
    if (playingHash.load() == settingsHash && playingBar.load() == ticksPerBar)
        return true;

    const auto published = publishedSlotOf (slotWord.load());

    if (slotHashes[(size_t) published].load() == settingsHash && slotBars[(size_t) published].load() == ticksPerBar)
        return true;

    return library != nullptr && library->find (settingsHash, ticksPerBar) != nullptr;
}

void PhraseEngine::generateAndPublish (const PhraseConfig& settings) noexcept
{
    const auto index = findFreeSlot();
    auto& slot = slots[(size_t) index];
    slotHashes[(size_t) index] = 0;
    generatePhrase (slot, settings);
    slotBars[(size_t) index] = settings.ticksPerBar;
    slotHashes[(size_t) index] = settings.configHash;

    auto word = slotWord.load();

    while (! slotWord.compare_exchange_weak (word, slotWordOf (index, playingSlotOf (word))))
    {
    }

    publishedNonEmpty = slot.nonEmpty != 0;
}

int PhraseEngine::findFreeSlot() const noexcept
{
    const auto word = slotWord.load();
    const auto published = publishedSlotOf (word);
    const auto playingSlot = playingSlotOf (word);
    int freeSlot = 0;

    while (freeSlot == published || freeSlot == playingSlot)
        ++freeSlot;

    return freeSlot;
}

// The phrase of the settings the block holds: the one playing, the one published, the library's, or one the block
// makes. Until there is one, the one playing goes on.
void PhraseEngine::followSettings (int numSamples) noexcept
{
    samplesSinceBlockPhrase += numSamples;
    PhraseConfig settings;
    copyPhraseSettings (config, settings);
    settings.ticksPerBar = config.ticksPerBar.load (std::memory_order_relaxed);

    if (playing != nullptr && playing->settingsHash == settings.configHash &&
        playing->ticksPerBar == settings.ticksPerBar)
        return;

    if (adoptPublishedSlotOf (settings.configHash, settings.ticksPerBar))
        return;

    if (const auto* made = library != nullptr ? library->find (settings.configHash, settings.ticksPerBar) : nullptr)
    {
        playOutsideTheSlots (*made);
        return;
    }

    if (mayMakePhraseInBlock())
    {
        auto& slot = blockSlots[(size_t) nextBlockSlot];
        nextBlockSlot = 1 - nextBlockSlot;
        generatePhrase (slot, settings);
        samplesSinceBlockPhrase = 0.0;
        playOutsideTheSlots (slot);
        return;
    }

    if (playing == nullptr)
        play (slots[(size_t) playingSlotOf (slotWord.load())]);
}

// A phrase takes a millisecond at most to make: often enough in real time to follow a hand on a control, and always
// offline, where the phrase must not depend on the machine's speed.
bool PhraseEngine::mayMakePhraseInBlock() const noexcept
{
    return offline || samplesSinceBlockPhrase >= sampleRate / 8.0;
}

void PhraseEngine::playOutsideTheSlots (const PhraseSlot& slot) noexcept
{
    auto word = slotWord.load();

    while (! slotWord.compare_exchange_weak (word, slotWordOf (publishedSlotOf (word), noSlot)))
    {
    }

    play (slot);
}

bool PhraseEngine::adoptPublishedSlotOf (std::uint64_t settingsHash, int ticksPerBar) noexcept
{
    auto word = slotWord.load();

    for (;;)
    {
        const auto published = publishedSlotOf (word);

        if (slotHashes[(size_t) published].load() != settingsHash || slotBars[(size_t) published].load() != ticksPerBar)
            return false;

        // Once it is the playing slot, no other thread writes it.
        if (slotWord.compare_exchange_weak (word, slotWordOf (published, published)))
        {
            play (slots[(size_t) published]);
            return true;
        }
    }
}

void PhraseEngine::play (const PhraseSlot& slot) noexcept
{
    playing = &slot;
    playingBar = slot.ticksPerBar;
    playingHash = slot.settingsHash;
    publishedNonEmpty = slot.nonEmpty != 0;
}

void PhraseEngine::resetPlayback() noexcept
{
    lastBlockStart = 0.0;
    freeRunPosition = 0.0;
    positionValid = gateWasOpen = false;
    playedPads.push (-1);
    retriggerRequest = {};
    nextScanTick = 0;
    scanPending = false;
    retriggeredTicks.clear();
    pendingRegenerations.fetch_add (1);
}

void PhraseEngine::requestRetrigger (int sampleOffset) noexcept
{
    retriggerRequest = { true, sampleOffset };
}

//==============================================================================
int PhraseEngine::renderBlockEvents (int numSamples, bool gateOpen, bool freeRunning, double bpm, int numerator,
                                     int denominator, double hostPpq, EngineEvent* events, int capacity) noexcept
{
    followBarLength (ticksPerBarOf (numerator, denominator));

    if (numSamples <= 0)
        return 0;

    followSettings (numSamples);
    const auto& slot = *playing;

    bpm = usableTempo (bpm, 1.0, 1000000.0);
    const double blockQuarters = numSamples / sampleRate * bpm / 60.0;
    const auto span = blockSpanOf (freeRunning, gateOpen, freeRunPosition, hostPpq, blockQuarters);

    if (! isUsablePosition (span.start) || ! isUsablePosition (span.end))
        return 0;

    freeRunPosition = span.runPosition;

    if (! gateOpen)
    {
        closeGate (span.start);
        return 0;
    }

    restartScanAfterJump (span.start, blockQuarters);
    const int count = writeBlockEvents (slot, numSamples, span.start, span.end, bpm, blockQuarters, events, capacity);

    lastBlockStart = span.start;
    positionValid = gateWasOpen = true;
    return count;
}

// A new bar length needs a new phrase, and the position in the old one means nothing in it.
void PhraseEngine::followBarLength (int ticksPerBar) noexcept
{
    if (ticksPerBar == config.ticksPerBar.load())
        return;

    setTicksPerBar (ticksPerBar);
    pendingRegenerations.fetch_add (1);
    positionValid = false;
    scanPending = false;
}

void PhraseEngine::closeGate (double start) noexcept
{
    lastBlockStart = start;
    positionValid = gateWasOpen = false;
    restartScan();
}

// The first block with the gate open, or one after a jump of the position, scans afresh.
void PhraseEngine::restartScanAfterJump (double start, double blockQuarters) noexcept
{
    const double advance = start - lastBlockStart;

    if (! gateWasOpen || ! positionValid || advance < -1e-6 || advance > 2.0 * blockQuarters + 1e-6)
        restartScan();
}

void PhraseEngine::restartScan() noexcept
{
    scanPending = false;
    retriggeredTicks.clear();
}

// A pending retrigger is used up even by a block that has nowhere to write its note.
int PhraseEngine::writeBlockEvents (const PhraseSlot& slot, int numSamples, double start, double end, double bpm,
                                    double blockQuarters, EngineEvent* events, int capacity) noexcept
{
    int count = 0;
    const bool canWrite = events != nullptr && capacity > 0;

    if (retriggerRequest.pending)
    {
        if (canWrite)
            count = renderRetrigger (slot, numSamples, start, blockQuarters, events);

        retriggerRequest = {};
    }

    if (canWrite)
    {
        count = scanBlock (slot, numSamples, start, end, bpm, events, count, std::min (capacity, maxEventsPerBlock));
        sortByOffset (events, count);
    }

    return count;
}

int PhraseEngine::renderRetrigger (const PhraseSlot& slot, int numSamples, double start, double blockQuarters,
                                   EngineEvent* events) noexcept
{
    const int offset = std::clamp (retriggerRequest.sampleOffset, 0, numSamples - 1);
    const auto firstTick =
        (std::int64_t) std::floor (((double) offset / numSamples * blockQuarters + start) * phraseTicksPerQuarter);
    const std::int64_t cycleTicks = 4 * (std::int64_t) slot.stepCount;

    if (slot.stepCount <= 0 || slot.nonEmpty == 0)
        return 0;

    for (auto tick = firstTick; tick < firstTick + cycleTicks; ++tick)
    {
        const auto& step = slot.stepAt (tick);

        if (step.on != 0)
        {
            events[0] = { offset, step.pad, step.velocity };
            playedPads.push (step.pad);
            retriggeredTicks.push (tick);
            return 1;
        }
    }

    return 0;
}

int PhraseEngine::scanBlock (const PhraseSlot& slot, int numSamples, double start, double end, double bpm,
                             EngineEvent* events, int count, int capacity) noexcept
{
    const double s = start * phraseTicksPerQuarter;
    const double e = end * phraseTicksPerQuarter;

    if (s >= e)
        return count;

    const auto timing = scanTimingOf (slot, s, e, numSamples, bpm, config.ticksPerBar.load (std::memory_order_relaxed));
    const auto range = ticksToScan (timing, scanPending, nextScanTick);
    auto tick = range.first;

    for (; tick <= range.last; ++tick)
    {
        if (count >= capacity || tick - range.first >= maxPhraseTicks)
            break;

        retriggeredTicks.dropBefore (tick);

        if (slot.stepCount <= 0)
            continue;

        const auto& step = slot.stepAt (tick);

        if (step.on == 0)
            continue;

        const auto x = positionInBlock (timing, tick, scanPending);

        // A tick a retrigger played stays queued until the block in which it would sound, so a retrigger at the
        // very end of a block is not played again by the next one.
        if (! x.has_value() || retriggeredTicks.take (tick))
            continue;

        events[count++] = { (std::int32_t) std::floor (*x), step.pad, step.velocity };
        playedPads.push (step.pad);
    }

    nextScanTick = tick;
    scanPending = tick <= range.last;
    return count;
}
