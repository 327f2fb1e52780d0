/*
 * Builds a phrase from its settings in a way that can be repeated exactly: a walk over the allowed
 * pads decided tick by tick, two mutated copies of it, and the timing helpers used when it plays.
 * Each random decision comes from a PhraseRandom keyed by the generator hash, the tick and a
 * stream constant, so no decision depends on how many draws came before it. settingsAsKept clamps
 * the settings and hashes them as they were given. generatePhrase then fills the three variants of
 * a slot and records the settings they came from, and stepAt reads them back in the order 1, 2, 1,
 * 3.
 */
#include "Processor/Engine/PhraseGenerator.h"

#include "Processor/Engine/PortableExp.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each mutated variant has its own mutate, re-pick and fill streams, so its draws are independent
// of the other variant and of the first variant's streams.
constexpr VariationStreams variant2Streams{ 0xA24BAED4963EE407ull, 0xBA4FC2B8F24B9D13ull, 0xC6A4A7935BD1E995ull };
constexpr VariationStreams variant3Streams{ 0xE7037ED6A0B428D5ull, 0xF1A8657F2E4B9C11ull, 0xDE954B8013BC7AF2ull };

// NaN or infinity becomes the fallback, and any finite value is clamped to 0..1.
float finiteUnitOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : fallback;
}

// A parameter as the hash sees it: thousandths, truncated toward zero.
std::uint64_t hashedThousandths (float value) noexcept
{
    const float scaled = value * 1000.0f;

    if (std::isnan (scaled))
        return 0;

    // The upper bound is the largest float below 2^31, so the cast to int32 stays in range. For
    // example, 0.4567 gives 456, and -0.0015 gives -1, which is sign-extended into the hash.
    const auto truncated = (std::int32_t) std::clamp (scaled, -2147483648.0f, 2147483520.0f);
    return (std::uint64_t) (std::int64_t) truncated;
}

float clampUnit (float value) noexcept
{
    return std::min (std::max (value, 0.0f), 1.0f);
}

void pushRecent (RecentPads& recent, int pad) noexcept
{
    // Newest first: the oldest of the four entries drops out.
    recent = { pad, recent[0], recent[1], recent[2] };
}

std::int64_t floorMod (std::int64_t value, std::int64_t modulus) noexcept
{
    // The result is never negative for a positive modulus, for example floorMod(-5, 384) = 379; a
    // modulus of 0 is undefined, so callers pass at least 1.
    return ((value % modulus) + modulus) % modulus;
}

float stepVelocity (std::uint64_t hash, std::int64_t tick, int ticksPerBar, float rhythm) noexcept
{
    // The accent runs from 0.728 at the weakest position (weight 0.32) to 1.0 at a bar start, and
    // the random factor adds at most 3 percent either way.
    const float accent = metricWeight (tick, ticksPerBar) * 0.4f + 0.6f;
    auto rng = PhraseRandom::forTick (hash, tick, PhraseHash::velocityStream);
    const float r = rng.unit();
    const float v = clampUnit (((r * 2.0f - 1.0f) * 0.03f + 1.0f) * accent);
    // Rhythm blends from a flat 0.8 at 0 to the full accented value at 1; a bar start with r = 0.5
    // gives v = 1.0, and rhythm 0.3 turns that into 0.86.
    return (v - 0.8f) * clampUnit (rhythm) + 0.8f;
}

float stepProbability (std::int64_t tick, int ticksPerBar, float density) noexcept
{
    // With density 0.45, a bar start gets (0.75 + 0.55) * 0.45 = 0.585 and the weakest position
    // gets 0.79 * 0.45 = 0.3555.
    return clampUnit ((metricWeight (tick, ticksPerBar) * 0.75f + 0.55f) * density);
}

// The first variant's chance of a step; at the ends of the density, no step or every step.
float firstVariantProbability (std::int64_t tick, int ticksPerBar, float density) noexcept
{
    if (density <= 0.001f)
        return 0.0f;

    if (density >= 0.999f)
        return 1.0f;

    return stepProbability (tick, ticksPerBar, density);
}

// The pad the first variant's walk starts from, or -1 without pads.
int startingPad (const PadList& list, std::uint64_t hash) noexcept
{
    if (list.count <= 0)
        return -1;

    // Tick -1 gives the starting draw a key of its own, separate from the pad draw of tick 0.
    auto startRng = PhraseRandom::forTick (hash, -1, PhraseHash::padStream);
    const auto r = startRng.next();
    return list.pads[(size_t) ((std::uint32_t) (r >> 32) % (std::uint32_t) list.count)];
}

// Walks from pad to pad over the steps of the phrase and sets those that sound; the rest of the variant is cleared.
void drawFirstVariant (PhraseVariant& first, int stepCount, int ticksPerBar, const PhraseConfig& config,
                       std::uint64_t hash, const PadList& list) noexcept
{
    first.fill (PhraseStep{});
    int previous = startingPad (list, hash);
    RecentPads recent{ -1, -1, -1, -1 };
    const int stepLength = stepLengthTicks (config.division, config.feel);

    for (int i = 0; i < stepCount; ++i)
    {
        // Only step starts can sound; the ticks between them stay cleared, so an eighth-note step
        // of 24 ticks over a 384-tick phrase gives 16 steps.
        if (! isStepBoundary (i, stepLength))
            continue;

        const float probability = firstVariantProbability (i, ticksPerBar, config.density);
        auto densityRng = PhraseRandom::forTick (hash, i, PhraseHash::densityStream);
        // A probability of 0 never sounds and 1 always sounds, because unit() is at least 0 and
        // below 1.
        const bool sounds = probability > densityRng.unit();

        // The pad is drawn whether the step sounds or not, so density only decides which of the same pads sound.
        auto padRng = PhraseRandom::forTick (hash, i, PhraseHash::padStream);
        const int pad = pickWeightedPad (list, padRng, previous, config.leap, recent);

        // With no allowed pads the pick is -1, so the variant stays silent.
        if (pad >= 0)
        {
            pushRecent (recent, pad);
            previous = pad;

            if (sounds)
                first[(size_t) i] = { 1, (std::uint8_t) pad, stepVelocity (hash, i, ticksPerBar, config.rhythm) };
        }
    }
}

bool anyStepOn (const PhraseSlot& slot, int stepCount) noexcept
{
    for (const auto& variant : slot.variants)
        for (int i = 0; i < stepCount; ++i)
            if (variant[(size_t) i].on != 0)
                return true;

    return false;
}
}

//==============================================================================
const PhraseStep& PhraseSlot::stepAt (std::int64_t tick) const noexcept
{
    // The cycle is at least 1 tick. With stepCount 384, tick 800 is position 32 of repetition 2,
    // which plays variant 0; tick -1 is position 383 of repetition -1, whose floorMod of 3 plays
    // variant 2.
    const std::int64_t cycle = std::max (stepCount, 1);
    const std::int64_t position = floorMod (tick, cycle);
    const std::int64_t repetition = (tick - position) / cycle;
    static constexpr int variantOfRepetition[4] = { 0, 1, 0, 2 };
    return variants[(size_t) variantOfRepetition[floorMod (repetition, 4)]][(size_t) position];
}

//==============================================================================
std::uint64_t mix64 (std::uint64_t x) noexcept
{
    // Adds the golden constant and then scrambles the bits with xor-shifts and multiplications, so
    // neighbouring inputs such as consecutive ticks come out far apart.
    auto z = x + PhraseHash::golden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t combine64 (std::uint64_t a, std::uint64_t v) noexcept
{
    // The order of the two inputs matters, because only a is shifted into the result.
    return a ^ (v + PhraseHash::golden + (a << 6) + (a >> 2));
}

std::uint64_t mixCombine (std::uint64_t a, std::uint64_t v) noexcept
{
    return mix64 (combine64 (a, v));
}

std::uint64_t hashSeed3 (std::int32_t s, std::uint64_t m, std::int32_t k) noexcept
{
    // The signed seed and key are sign-extended to 64 bits before mixing.
    return mixCombine (mixCombine (mix64 ((std::uint64_t) (std::int64_t) s), m), (std::uint64_t) (std::int64_t) k);
}

std::uint64_t hashCombine3 (std::uint64_t a, std::uint64_t b, std::uint64_t c) noexcept
{
    return mixCombine (mixCombine (a, b), c);
}

PhraseConfig settingsAsKept (const PhraseConfig& settings) noexcept
{
    // The hash is taken from the values as given, before clamping, so a density of 1.2 and a
    // density of 1.0 are both kept as 1.0 but hash as 1200 and 1000.
    auto hash = hashSeed3 (settings.seed, settings.allowed,
                           (std::int32_t) ((std::int64_t) settings.feel + 3 * (std::int64_t) settings.division));
    hash = mixCombine (hash, hashedThousandths (settings.density));
    hash = mixCombine (hash, hashedThousandths (settings.leap));

    // Seed, allowed pads and bar length are copied unchanged; only configHash is replaced.
    auto kept = settings;
    kept.division = std::clamp (settings.division, 0, 3);
    kept.feel = std::clamp (settings.feel, 0, 2);
    kept.density = finiteUnitOr (settings.density, PhraseConfig().density);
    kept.leap = finiteUnitOr (settings.leap, PhraseConfig().leap);
    kept.rhythm = finiteUnitOr (settings.rhythm, PhraseConfig().rhythm);
    kept.configHash = mixCombine (hash, hashedThousandths (settings.rhythm));
    return kept;
}

std::uint64_t PhraseRandom::next() noexcept
{
    // Each call advances the state by the golden constant, so the same starting state always gives
    // the same sequence.
    state += PhraseHash::golden;
    return mix64 (state);
}

float PhraseRandom::unit() noexcept
{
    // The top 24 bits scaled by 2^-24 are exactly representable as a float, so the result never
    // rounds up to 1.
    return (float) (next() >> 40) * 0x1.0p-24f;
}

PhraseRandom PhraseRandom::forTick (std::uint64_t hash, std::int64_t tick, std::uint64_t stream) noexcept
{
    // A negative tick wraps to a large unsigned value, so tick -1 has a key of its own.
    return { hashCombine3 (hash, (std::uint64_t) tick, stream) };
}

//==============================================================================
int ticksPerBarOf (int numerator, int denominator) noexcept
{
    // Values below 1 count as 1. For example 4/4 gives 192, 6/8 gives 144 and 7/16 gives 84, while
    // 64/1 would be 12288 and is clamped to 4096.
    const auto ticks =
        std::floor (std::max (numerator, 1) * (double) phraseTicksPerWholeNote / std::max (denominator, 1) + 0.5);
    return (int) std::clamp (ticks, 1.0, (double) maxPhraseTicks);
}

int stepLengthTicks (int division, int feel) noexcept
{
    // A half, a quarter, an eighth and a sixteenth note.
    static constexpr int baseLengths[4] = { 2 * phraseTicksPerQuarter, phraseTicksPerQuarter, phraseTicksPerQuarter / 2,
                                            phraseTicksPerQuarter / 4 };
    // An unknown division falls back to an eighth. Feel 1 lengthens by half, so an eighth becomes
    // 36, and feel 2 shortens to two thirds, so an eighth becomes 16; every base divides exactly.
    const int base = (division >= 0 && division < 4) ? baseLengths[division] : phraseTicksPerQuarter / 2;

    if (feel == 1)
        return (3 * base) / 2;

    if (feel == 2)
        return (2 * base) / 3;

    return base;
}

bool isStepBoundary (std::int64_t tick, int stepLength) noexcept
{
    // A step length of 0 or less has no boundaries.
    return stepLength > 0 && tick % stepLength == 0;
}

PadList padListFromMask (PadMask mask) noexcept
{
    PadList list;

    for (int pad = 0; pad <= PadMasks::highestOffset; ++pad)
        if (((mask >> pad) & 1) != 0)
            list.pads[(size_t) list.count++] = pad;

    return list;
}

float metricWeight (std::int64_t tick, int ticksPerBar) noexcept
{
    constexpr auto quarter = phraseTicksPerQuarter;
    // Checks run from the coarsest position to the finest at 48 ticks per quarter: bar start 1,
    // quarter 0.9, eighth (24) 0.72, sixteenth (12) 0.6, triplet positions (16, 32) 0.5, and
    // anything else 0.32.
    const auto m = floorMod (tick, std::max (ticksPerBar, 1));

    if (m == 0)
        return 1.0f;
    if (m % quarter == 0)
        return 0.9f;
    if (m % (quarter / 2) == 0)
        return 0.72f;
    if (m % (quarter / 4) == 0)
        return 0.6f;
    if (m % quarter == quarter / 3 || m % quarter == 2 * quarter / 3)
        return 0.5f;
    return 0.32f;
}

int pickWeightedPad (const PadList& list, PhraseRandom& rng, int previous, float leap,
                     const RecentPads& recent) noexcept
{
    if (list.count <= 0)
        return -1;

    if (list.count == 1)
        return list.pads[0];

    // Without a previous pad, the walk measures distance from offset 0.
    const int from = std::max (previous, 0);
    const float spread = 1.0f - clampUnit (leap);
    std::array<float, PadMasks::highestOffset + 1> runningSums{};
    float sum = 0.0f;

    for (int i = 0; i < list.count; ++i)
    {
        const int pad = list.pads[(size_t) i];
        // Weight falls off with distance at a rate of 0.8 * (1 - leap), plus 0.02 so every pad
        // keeps some chance. From pad 0 with leap 0.35, pad 0 weighs 1.02 and pad 2 about 0.37; at
        // leap 1 all pads weigh the same.
        float weight = portableExp ((-(float) std::abs (pad - from) * spread) * 0.8f) + 0.02f;

        for (const int recentPad : recent)
            if (recentPad == pad)
                weight *= 0.35f;

        sum += weight;
        runningSums[(size_t) i] = sum;
    }

    // x lies in [0, sum), and the first pad whose running sum reaches x is picked.
    const float x = rng.unit() * sum;

    for (int i = 0; i < list.count; ++i)
        if (runningSums[(size_t) i] >= x)
            return list.pads[(size_t) i];

    return list.pads[(size_t) list.count - 1];
}

//==============================================================================
void generatePhrase (PhraseSlot& slot, const PhraseConfig& config) noexcept
{
    const int bar = std::max (config.ticksPerBar, 1);
    // Two bars, capped at maxPhraseTicks; a 3/4 bar of 144 ticks gives 288.
    const int n = std::min (2 * bar, maxPhraseTicks);
    const auto list = padListFromMask (config.allowed);
    // This hash leaves out density, leap and rhythm, so changing them moves thresholds and
    // velocities but keeps the same drawn pads.
    const auto hash = hashSeed3 (config.seed, config.allowed, config.division * 3 + config.feel);

    auto& first = slot.variants[0];
    drawFirstVariant (first, n, bar, config, hash, list);
    mutateVariation (slot.variants[1], first, n, bar, config, hash, list, variant2Streams);
    mutateVariation (slot.variants[2], first, n, bar, config, hash, list, variant3Streams);

    slot.stepCount = n;
    slot.division = config.division;
    slot.feel = config.feel;
    slot.rhythm = config.rhythm;
    slot.generatorHash = hash;
    slot.settingsHash = config.configHash;
    slot.ticksPerBar = config.ticksPerBar;
    slot.nonEmpty = anyStepOn (slot, n) ? 1 : 0;
}

// Draws up to nine times from one stream to get a pad other than the step's own; it gives up when
// the list has no pads or only the own pad came up. Only the pad changes, never on or velocity.
bool choosePadForStep (PhraseVariant& destination, const PhraseVariant& source, int tick, const PadList& list,
                       float leap, RecentPads& recent, std::uint64_t hash, std::uint64_t repickStream) noexcept
{
    auto rng = PhraseRandom::forTick (hash, tick, repickStream);
    const int own = source[(size_t) tick].pad;
    int pad = pickWeightedPad (list, rng, own, leap, recent);

    for (int retry = 0; retry < 8 && pad == own; ++retry)
        pad = pickWeightedPad (list, rng, own, leap, recent);

    if (pad < 0 || pad == own)
        return false;

    destination[(size_t) tick].pad = (std::uint8_t) pad;
    pushRecent (recent, pad);
    return true;
}

void mutateVariation (PhraseVariant& destination, const PhraseVariant& source, int stepCount, int ticksPerBar,
                      const PhraseConfig& config, std::uint64_t hash, const PadList& list,
                      const VariationStreams& streams) noexcept
{
    // The copy keeps the first variant's on flags and velocities, and the mutation pass changes
    // only pads of sounding steps.
    destination = source;
    RecentPads recentMutations{ -1, -1, -1, -1 };
    bool changed = false;

    for (int j = 0; j < stepCount; ++j)
    {
        if (source[(size_t) j].on == 0)
            continue;

        auto rng = PhraseRandom::forTick (hash, j, streams.mutate);

        // Each sounding step mutates with a 15 percent chance; the short-circuit means the re-pick
        // stream is read only when that chance hits.
        if (rng.unit() < 0.15f &&
            choosePadForStep (destination, source, j, list, config.leap, recentMutations, hash, streams.repick))
            changed = true;
    }

    // A variant should differ from the first in at least one pad where it can.
    if (! changed)
        for (int j = 0; j < stepCount; ++j)
            if (source[(size_t) j].on != 0 &&
                choosePadForStep (destination, source, j, list, config.leap, recentMutations, hash, streams.repick))
                break;

    // Fills in the last quarter note, only where the first variant is silent.
    const int stepLength = std::max (stepLengthTicks (config.division, config.feel), 1);
    // For stepCount 384 the window starts at 336; with a 36-tick dotted step, firstFill rounds up
    // to 360, the only fill position, while a 24-tick step gives 336 and 360.
    const int windowStart = std::max (stepCount - phraseTicksPerQuarter, 0);
    const int firstFill = ((windowStart + stepLength - 1) / stepLength) * stepLength;
    RecentPads recentFills{ -1, -1, -1, -1 };

    for (int t = firstFill; t < stepCount; t += stepLength)
    {
        if (destination[(size_t) t].on != 0)
            continue;

        const float probability = stepProbability (t, ticksPerBar, config.density);
        auto rng = PhraseRandom::forTick (hash, t, streams.fill);

        if (! (rng.unit() < probability))
            continue;

        // The fill pick continues the decision's own stream; the first fill walks from offset 0
        // because recentFills starts at -1.
        const int pad = pickWeightedPad (list, rng, recentFills[0], config.leap, recentFills);

        if (pad >= 0)
        {
            destination[(size_t) t] = { 1, (std::uint8_t) pad, stepVelocity (hash, t, ticksPerBar, config.rhythm) };
            pushRecent (recentFills, pad);
        }
    }
}

//==============================================================================
float offBeatDelay (std::int64_t tick, int division, int feel, float rhythm) noexcept
{
    const float r = clampUnit (rhythm);
    const int stepLength = stepLengthTicks (division, feel);

    // With rhythm 0 there is no swing.
    if (r <= 0.0f || stepLength <= 0)
        return 0.0f;

    const auto position = floorMod (tick, 2 * (std::int64_t) stepLength);
    // Steps come in pairs of two step lengths. For eighths of 24 ticks with rhythm 0.3, tick 24 is
    // late by 2.4 ticks and tick 48 is not late.
    return position < stepLength ? 0.0f : (float) stepLength * r / 3.0f;
}

double humanizeOffset (std::uint64_t hash, std::int64_t tick, int ticksPerBar, double bpm) noexcept
{
    // At 120 bpm a tick is 10.42 ms, so the limit is min(0.9, 0.576) and 6 ms is 0.576 ticks. At
    // 300 bpm, 6 ms is 1.44 ticks and is clamped to 0.9.
    const double tickMs = 60000.0 / (bpm * phraseTicksPerQuarter);
    const double limit = std::min (0.9, 6.0 / tickMs);
    float offsetMs = 0.0f;

    // Bar starts stay exactly on time.
    if (! (ticksPerBar > 0 && tick % ticksPerBar == 0))
    {
        auto rng = PhraseRandom::forTick (hash, tick, PhraseHash::timingStream);
        offsetMs = (rng.unit() * 2.0f - 1.0f) * 6.0f;
    }

    return std::clamp ((double) offsetMs / tickMs, -limit, limit);
}
