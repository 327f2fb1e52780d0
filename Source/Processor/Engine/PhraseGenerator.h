#pragma once

#include "Processor/Engine/PadMask.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** Phrase time runs at 48 ticks per quarter note; a phrase is two bars, at most 4096 ticks. */
constexpr int phraseTicksPerQuarter = 48;
constexpr int phraseTicksPerWholeNote = 4 * phraseTicksPerQuarter;
constexpr int maxPhraseTicks = 4096;

/** One tick of a phrase variant: whether a note starts there, on which pad and how strongly. */
struct PhraseStep
{
    std::uint8_t on = 0;
    std::uint8_t pad = 0;
    float velocity = 1.0f;
};

using PhraseVariant = std::array<PhraseStep, maxPhraseTicks>;

/** One generated phrase in its three variants, played in the order 1, 2, 1, 3. */
struct PhraseSlot
{
    std::array<PhraseVariant, 3> variants{};
    std::int32_t stepCount = 384;
    std::uint8_t nonEmpty = 0;
    std::uint64_t generatorHash = 0;
    /** The settings it was made from: their hash (PhraseConfig::configHash) and bar length. */
    std::uint64_t settingsHash = 0;
    std::int32_t ticksPerBar = 0;
    std::int32_t division = 2;
    std::int32_t feel = 0;
    float rhythm = 0.0f;

    /** The step at a tick of the endless cycle of four repetitions. */
    const PhraseStep& stepAt (std::int64_t tick) const noexcept;
};

/** The settings a phrase is generated from; the same settings always give the same phrase. */
struct PhraseConfig
{
    std::int32_t division = 2;
    std::int32_t feel = 0;
    float density = 0.45f;
    float leap = 0.35f;
    float rhythm = 0.3f;
    std::int32_t seed = 1;
    PadMask allowed = PadMasks::rootPad;
    std::uint64_t configHash = 0;
    std::int32_t ticksPerBar = phraseTicksPerWholeNote;
};

//==============================================================================
/** Mixing primitives: every random decision is keyed by hash, tick and stream, so it never depends on the order
    of other decisions or on the settings that only move thresholds. */
namespace PhraseHash
{
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t densityStream = golden;
constexpr std::uint64_t padStream = 0xD1B54A32D192ED03ull;
constexpr std::uint64_t velocityStream = 0x8CB92BA72F3D8DD7ull;
constexpr std::uint64_t timingStream = 0x94D049BB133111EBull;
}

std::uint64_t mix64 (std::uint64_t x) noexcept;
std::uint64_t combine64 (std::uint64_t a, std::uint64_t v) noexcept;
std::uint64_t mixCombine (std::uint64_t a, std::uint64_t v) noexcept;
std::uint64_t hashSeed3 (std::int32_t s, std::uint64_t m, std::int32_t k) noexcept;
std::uint64_t hashCombine3 (std::uint64_t a, std::uint64_t b, std::uint64_t c) noexcept;

/** The settings clamped as the engine keeps them, with the hash of the settings as they were given. */
PhraseConfig settingsAsKept (const PhraseConfig& settings) noexcept;

/** A small random number generator whose state is one 64-bit word. */
struct PhraseRandom
{
    std::uint64_t state = 0;

    std::uint64_t next() noexcept;
    float unit() noexcept; // 0 <= unit < 1, a multiple of 2^-24

    /** The stream of one tick. */
    static PhraseRandom forTick (std::uint64_t hash, std::int64_t tick, std::uint64_t stream) noexcept;
};

//==============================================================================
/** The pads of a mask as a list of offsets, ascending. */
struct PadList
{
    std::array<int, PadMasks::highestOffset + 1> pads{};
    int count = 0;
};

using RecentPads = std::array<int, 4>;

/** The constants of one mutated variant's streams: mutate decision, re-pick, fill. */
struct VariationStreams
{
    std::uint64_t mutate, repick, fill;
};

int stepLengthTicks (int division, int feel) noexcept;
/** The ticks of one bar of numerator/denominator, rounded, from 1 to maxPhraseTicks. */
int ticksPerBarOf (int numerator, int denominator) noexcept;
bool isStepBoundary (std::int64_t tick, int stepLength) noexcept;
PadList padListFromMask (PadMask mask) noexcept;
float metricWeight (std::int64_t tick, int ticksPerBar) noexcept;
int pickWeightedPad (const PadList& list, PhraseRandom& rng, int previous, float leap,
                     const RecentPads& recent) noexcept;

void generatePhrase (PhraseSlot& slot, const PhraseConfig& config) noexcept;
void mutateVariation (PhraseVariant& destination, const PhraseVariant& source, int stepCount, int ticksPerBar,
                      const PhraseConfig& config, std::uint64_t hash, const PadList& list,
                      const VariationStreams& streams) noexcept;
bool choosePadForStep (PhraseVariant& destination, const PhraseVariant& source, int tick, const PadList& list,
                       float leap, RecentPads& recent, std::uint64_t hash, std::uint64_t repickStream) noexcept;

/** Swing: the second step of each pair is late by up to a third of a step (ticks). */
float offBeatDelay (std::int64_t tick, int division, int feel, float rhythm) noexcept;
/** A small timing offset of a step, at most 6 ms and 0.9 ticks, none at a bar start (ticks). */
double humanizeOffset (std::uint64_t hash, std::int64_t tick, int ticksPerBar, double bpm) noexcept;
