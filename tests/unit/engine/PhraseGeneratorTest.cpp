/*
 * Tests the phrase generator from the bottom up. It covers the hashing and random primitives, step
 * lengths and metric weights, swing and humanize offsets, and weighted pad choice. It then checks
 * whole phrases from generatePhrase: bit-for-bit repeatability, density that only adds steps,
 * fills, step counts, velocity accents, the order in which variants play, and generation without
 * allocation. makeConfig pins the seed so that two configurations differ only in the fields a test
 * sets. onTicks turns a variant into the list of ticks that sound.
 */
#include "AllocationCounter.h"

#include "../../phrase/PhraseFingerprint.h"
#include "Processor/Engine/PhraseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The default 192 ticks per bar is 4/4 at 48 ticks per quarter note, and the fixed seed 4242 makes
// the phrases repeatable.
PhraseConfig makeConfig (int division, int feel, float density, PadMask allowed, int ticksPerBar = 192)
{
    PhraseConfig config;
    config.division = division;
    config.feel = feel;
    config.density = density;
    config.allowed = allowed;
    config.ticksPerBar = ticksPerBar;
    config.seed = 4242;
    return config;
}

std::unique_ptr<PhraseSlot> generate (const PhraseConfig& config)
{
    auto slot = std::make_unique<PhraseSlot>();
    generatePhrase (*slot, config);
    return slot;
}

// A variant is indexed by tick, so the result lists the sounding ticks in ascending order.
std::vector<int> onTicks (const PhraseVariant& variant, int stepCount)
{
    std::vector<int> ticks;

    for (int i = 0; i < stepCount; ++i)
        if (variant[(size_t) i].on != 0)
            ticks.push_back (i);

    return ticks;
}

constexpr PadMask allPads = PadMasks::allPads;
}

TEST (PhraseMixing, MatchesTheSplitMixOutputFunction)
{
    // SplitMix64 seeded with 0 gives E220A8397B1DCDAF, 6E789E6AA1B965F4, 06C45D188009454F; the generator
    // advances its state before mixing in G once more, so it starts at the second.
    EXPECT_EQ (mix64 (0), 0xE220A8397B1DCDAFull);
    PhraseRandom rng{ 0 };
    EXPECT_EQ (rng.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ (rng.next(), 0x06C45D188009454Full);

    EXPECT_EQ (combine64 (1, 2), 1ull ^ (2ull + PhraseHash::golden + (1ull << 6)));
    EXPECT_EQ (hashCombine3 (5, 6, 7), mixCombine (mixCombine (5, 6), 7));
    // Negative seeds are widened with their sign.
    EXPECT_EQ (hashSeed3 (-1, 9, -2), mixCombine (mixCombine (mix64 (~0ull), 9), ~1ull));

    // Each unit value must lie in [0, 1) and be a whole multiple of 2^-24, so it fits a float
    // exactly.
    PhraseRandom unitRng{ 12345 };
    for (int i = 0; i < 1000; ++i)
    {
        const float u = unitRng.unit();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
        ASSERT_EQ (u * 16777216.0f, std::floor (u * 16777216.0f));
    }
}

TEST (PhraseTiming, StepLengthsAndMetricWeights)
{
    // Rows are feels (straight, dotted, triplet) and columns are divisions from half note to
    // sixteenth. Dotted lengths are 1.5 times the straight ones and triplet lengths two thirds of
    // them, for example 48 * 2 / 3 = 32.
    const int expected[3][4] = { { 96, 48, 24, 12 }, { 144, 72, 36, 18 }, { 64, 32, 16, 8 } };

    for (int feel = 0; feel < 3; ++feel)
        for (int division = 0; division < 4; ++division)
            EXPECT_EQ (stepLengthTicks (division, feel), expected[feel][division]);

    // Out-of-range inputs still yield a length: division 7 gives 24, and feel 5 gives the straight
    // 48.
    EXPECT_EQ (stepLengthTicks (7, 0), 24);
    EXPECT_EQ (stepLengthTicks (1, 5), 48);
    EXPECT_FALSE (isStepBoundary (0, 0));

    struct Weight
    {
        std::int64_t tick;
        int bar;
        float weight;
    };

    // Weights are compared exactly. A bar start scores 1.0, including tick 192 and tick -192 in a
    // 192-tick bar. Other multiples of 48 score 0.9, eighths 0.72 and sixteenths 0.6. Triplet
    // positions 16 and 32 score 0.5, and tick 8 scores 0.32.
    const Weight weights[] = { { 0, 192, 1.0f },   { 192, 192, 1.0f }, { 96, 192, 0.9f },  { 24, 192, 0.72f },
                               { 12, 192, 0.6f },  { 16, 192, 0.5f },  { 32, 192, 0.5f },  { 8, 192, 0.32f },
                               { 144, 144, 1.0f }, { 48, 144, 0.9f },  { -48, 192, 0.9f }, { -192, 192, 1.0f } };

    for (const auto& w : weights)
        EXPECT_EQ (metricWeight (w.tick, w.bar), w.weight) << "tick " << w.tick << " bar " << w.bar;
}

TEST (PhraseTiming, OffBeatDelaySwingsEverySecondStep)
{
    // With 24-tick steps, ticks 24 to 47 fall in the second step of each pair and are delayed by
    // 24 * amount / 3. Ticks 0 and 48 are not delayed, and -24 behaves like 24. An amount of 3.0
    // gives only 8, the same as an amount of 1.
    EXPECT_EQ (offBeatDelay (0, 2, 0, 0.9f), 0.0f);
    EXPECT_EQ (offBeatDelay (24, 2, 0, 0.9f), 24.0f * 0.9f / 3.0f);
    EXPECT_EQ (offBeatDelay (47, 2, 0, 0.9f), 24.0f * 0.9f / 3.0f);
    EXPECT_EQ (offBeatDelay (48, 2, 0, 0.9f), 0.0f);
    EXPECT_EQ (offBeatDelay (-24, 2, 0, 0.9f), 24.0f * 0.9f / 3.0f);
    EXPECT_EQ (offBeatDelay (24, 2, 0, 0.0f), 0.0f);
    EXPECT_EQ (offBeatDelay (24, 2, 0, 3.0f), 8.0f);
}

TEST (PhraseTiming, HumanizeStaysWithinSixMillisecondsAndLeavesBarStartsAlone)
{
    for (const double bpm : { 20.0, 120.0, 400.0, 999.0 })
    {
        // The limit is 6 ms in ticks, capped at 0.9. At 120 bpm a tick lasts about 10.42 ms,
        // giving a limit of about 0.576 ticks; at 20 bpm it is 0.096 ticks.
        const double tickMs = 60000.0 / (bpm * 48.0);
        const double limit = std::min (0.9, 6.0 / tickMs);
        double largest = 0.0;

        for (std::int64_t tick = 0; tick < 2000; ++tick)
        {
            const auto offset = humanizeOffset (0x1234, tick, 144, bpm);

            // 144 is the bar length passed in, so every bar start must have no offset.
            if (tick % 144 == 0)
            {
                ASSERT_EQ (offset, 0.0) << tick;
            }

            ASSERT_LE (std::abs (offset), limit) << tick;
            largest = std::max (largest, std::abs (offset));
        }

        // The largest offset must reach at least half the limit, so the offsets cannot all
        // collapse to tiny values.
        EXPECT_GT (largest, limit * 0.5) << "offsets should use their range at " << bpm << " bpm";
    }
}

TEST (PhraseGenerator, PickWeightedPadBasics)
{
    // -1 marks an empty slot in the recent-pad list.
    const RecentPads noRecent{ -1, -1, -1, -1 };
    PhraseRandom rng{ 99 };

    EXPECT_EQ (pickWeightedPad (padListFromMask (0), rng, 3, 0.5f, noRecent), -1);
    EXPECT_EQ (pickWeightedPad (padListFromMask (PadMask (1) << 7), rng, 3, 0.5f, noRecent), 7);
    // The state is unchanged after both calls, which proves neither call drew a number; an empty
    // list returns -1.
    EXPECT_EQ (rng.state, 99u) << "an empty or single-pad list draws nothing";

    // Leap 0 keeps close to the previous pad; a recent pad is played less.
    const auto all = padListFromMask (allPads);
    EXPECT_EQ (all.count, 49);
    int near = 0, repeats = 0, repeatsWhenRecent = 0;

    for (std::uint64_t seed = 0; seed < 2000; ++seed)
    {
        // Both generators share a seed, so the two picks differ only by the recent-pad list.
        PhraseRandom a{ seed }, b{ seed };
        const int pad = pickWeightedPad (all, a, 24, 0.0f, noRecent);
        near += std::abs (pad - 24) <= 2 ? 1 : 0;
        repeats += pad == 24 ? 1 : 0;
        repeatsWhenRecent += pickWeightedPad (all, b, 24, 0.0f, { 24, 24, -1, -1 }) == 24 ? 1 : 0;
    }

    EXPECT_GT (near, 1200); // about two thirds of the weight lies within two semitones
    // With 24 marked as recently played, repeats of 24 must be fewer than a quarter of those
    // without it.
    EXPECT_LT (repeatsWhenRecent * 4, repeats);
}

TEST (PhraseGenerator, SameConfigurationGivesTheSamePhraseBitForBit)
{
    const auto config = pinnedConfig();
    const auto first = generate (config);
    const auto second = generate (config);
    EXPECT_EQ (fingerprint (*first), fingerprint (*second));
    EXPECT_TRUE (first->nonEmpty);

    // Pinned: any change of arithmetic (a fused multiply-add, a different rounding) shows here.
    EXPECT_EQ (fingerprint (*first), pinnedFingerprint);
}

// Every step that sounds at density 0.3 must also sound at 0.7 with the same pad and velocity. The
// equal generatorHash values show density is not part of that hash.
TEST (PhraseGenerator, DensityOnlyChoosesWhichOfTheSamePadsSound)
{
    const auto sparse = generate (makeConfig (3, 0, 0.3f, allPads));
    const auto dense = generate (makeConfig (3, 0, 0.7f, allPads));
    const auto& a = sparse->variants[0];
    const auto& b = dense->variants[0];
    int shared = 0;

    // 384 ticks is two bars of 4/4.
    for (int i = 0; i < 384; ++i)
    {
        if (a[(size_t) i].on == 0)
            continue;

        ASSERT_EQ (b[(size_t) i].on, 1) << "a step that sounds at low density sounds at higher density, tick " << i;
        ASSERT_EQ (a[(size_t) i].pad, b[(size_t) i].pad) << i;
        ASSERT_EQ (a[(size_t) i].velocity, b[(size_t) i].velocity) << i;
        ++shared;
    }

    EXPECT_GT (shared, 4);
    EXPECT_GT (onTicks (b, 384).size(), onTicks (a, 384).size());
    EXPECT_EQ (sparse->generatorHash, dense->generatorHash);
}

TEST (PhraseGenerator, RootOnlyPlaysPadZeroAndVariantsDifferOnlyByFills)
{
    // Root-only phrases play pad 0 everywhere. The other variants can add steps only in the last
    // 48 ticks, the fill window.
    const auto slot = generate (makeConfig (3, 0, 0.5f, PadMasks::rootPad));
    const auto& first = slot->variants[0];

    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < slot->stepCount; ++i)
        {
            const auto& step = slot->variants[(size_t) v][(size_t) i];

            if (step.on != 0)
            {
                ASSERT_EQ (step.pad, 0);
            }

            if (first[(size_t) i].on != 0)
            {
                ASSERT_EQ (step.on, 1);
            }
            else if (step.on != 0)
            {
                ASSERT_GE (i, slot->stepCount - 48) << "a fill lies in the last quarter note";
            }
        }
}

TEST (PhraseGenerator, MutatedVariantsKeepTimingAndVelocitiesButChangePads)
{
    const auto slot = generate (makeConfig (3, 0, 0.5f, allPads));
    const auto& first = slot->variants[0];

    // Variants 2 and 3 keep every sounding step and its velocity but must change at least one pad.
    for (int v = 1; v < 3; ++v)
    {
        int changedPads = 0;

        for (int i = 0; i < slot->stepCount; ++i)
        {
            const auto& step = slot->variants[(size_t) v][(size_t) i];

            if (first[(size_t) i].on == 0)
                continue;

            ASSERT_EQ (step.on, 1);
            ASSERT_EQ (step.velocity, first[(size_t) i].velocity);
            changedPads += step.pad != first[(size_t) i].pad ? 1 : 0;
        }

        EXPECT_GE (changedPads, 1) << "variant " << v + 1;
    }
}

TEST (PhraseGenerator, DensityZeroIsSilentAndDensityOneSoundsEveryStep)
{
    const auto silent = generate (makeConfig (3, 0, 0.0f, allPads));
    EXPECT_EQ (silent->nonEmpty, 0);

    for (const auto& variant : silent->variants)
        EXPECT_TRUE (onTicks (variant, silent->stepCount).empty());

    const auto full = generate (makeConfig (3, 0, 1.0f, allPads));
    // Two bars of sixteenths are 384 / 12 = 32 steps.
    EXPECT_EQ (onTicks (full->variants[0], 384).size(), 32u);
}

TEST (PhraseGenerator, StepPositionsOfDivisionsFeelsAndBars)
{
    struct Case
    {
        const char* name;
        int division, feel, ticksPerBar, stepCount;
        std::vector<int> positions;
    };

    // The step count is always two bars. Steps that would start past it are dropped: dotted halves
    // stop at 288 because 432 would exceed 384, and triplet quarters give eleven steps from 0 to
    // 320.
    const Case cases[] = {
        { "1/2 straight 4/4", 0, 0, 192, 384, { 0, 96, 192, 288 } },
        { "1/2 dotted 4/4", 0, 1, 192, 384, { 0, 144, 288 } },
        { "1/4 straight 3/4", 1, 0, 144, 288, { 0, 48, 96, 144, 192, 240 } },
        { "1/4 dotted 6/8", 1, 1, 144, 288, { 0, 72, 144, 216 } },
        { "1/4 triplet 7/8", 1, 2, 168, 336, { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto slot = generate (makeConfig (c.division, c.feel, 1.0f, allPads, c.ticksPerBar));
        EXPECT_EQ (slot->stepCount, c.stepCount);
        EXPECT_EQ (onTicks (slot->variants[0], slot->stepCount), c.positions);
    }

    // With half notes the fill window starts at 384, past the end: no fills at any density.
    const auto halves = generate (makeConfig (0, 0, 0.5f, allPads));
    for (const auto& variant : halves->variants)
        EXPECT_EQ (onTicks (variant, 384), onTicks (halves->variants[0], 384));
}

TEST (PhraseGenerator, LongBarsAreCappedAt4096Ticks)
{
    // A 3000-tick bar would give 6000 ticks, capped at 4096. Sixteenths then fall on 0, 12, up to
    // 4092, which is 341 + 1 = 342 steps.
    const auto slot = generate (makeConfig (3, 0, 1.0f, allPads, 3000));
    EXPECT_EQ (slot->stepCount, 4096);
    EXPECT_EQ (onTicks (slot->variants[0], 4096).size(), 4096u / 12u + 1u);
}

TEST (PhraseGenerator, RhythmScalesTheVelocityAccents)
{
    // With rhythm at 0 there is no accent, so every sounding velocity is exactly 0.8.
    auto flatConfig = makeConfig (3, 0, 1.0f, allPads);
    flatConfig.rhythm = 0.0f;
    const auto flat = generate (flatConfig);

    for (const auto& variant : flat->variants)
        for (const int tick : onTicks (variant, 384))
            ASSERT_EQ (variant[(size_t) tick].velocity, 0.8f);

    auto accented = makeConfig (3, 0, 1.0f, allPads);
    accented.rhythm = 1.0f;
    const auto slot = generate (accented);
    const auto& first = slot->variants[0];
    EXPECT_GT (first[0].velocity, first[12].velocity) << "the bar start is accented";

    for (const int tick : onTicks (first, 384))
    {
        ASSERT_GE (first[(size_t) tick].velocity, 0.0f);
        ASSERT_LE (first[(size_t) tick].velocity, 1.0f);
    }
}

TEST (PhraseGenerator, StepAtPlaysTheVariantsInTheOrderOneTwoOneThree)
{
    PhraseSlot slot;
    // stepAt takes the tick modulo stepCount, and the repetition number chooses the variant.
    // Repetitions 0 to 4 give variants 1, 2, 1, 3, 1, so pads 10, 11, 10, 12, 10.
    slot.stepCount = 4;

    for (int v = 0; v < 3; ++v)
        slot.variants[(size_t) v][1] = { 1, (std::uint8_t) (v + 10), 1.0f };

    const int expectedPad[] = { 10, 11, 10, 12, 10 };

    for (int repetition = 0; repetition < 5; ++repetition)
        EXPECT_EQ (slot.stepAt (repetition * 4 + 1).pad, expectedPad[repetition]);

    EXPECT_EQ (slot.stepAt (-3).pad, 12) << "the repetition before the first is the third variant";
}

TEST (PhraseGenerator, GenerationAllocatesNothing)
{
    auto slot = std::make_unique<PhraseSlot>();
    const auto config = makeConfig (3, 2, 0.8f, allPads, 3000);

    // The counter starts after the slot is allocated, so only generatePhrase itself is measured.
    const ScopedAllocationCounter allocations;
    generatePhrase (*slot, config);
    EXPECT_EQ (allocations.getCount(), 0u);
}
