/*
 * Tests the pad-mask helpers. scaleIntervalMask builds a mask of semitone offsets 0 to 48 for a
 * scale index, either above or below the root. mirrorGridMask reflects pitch classes inside each
 * octave. toStoredForm trims a mask to the kept range and keeps the root bit. The two local
 * helpers build the expected masks from lists of offsets.
 */
#include "Processor/Engine/PadMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Sets one bit per listed offset, so duplicates change nothing and an empty list gives 0.
PadMask fromOffsets (const std::vector<int>& offsets)
{
    PadMask mask = 0;
    for (auto offset : offsets)
        mask |= PadMask (1) << offset;
    return mask;
}

// Offsets of the pitch classes of a scale in every octave up to 48.
PadMask everyOctave (const std::vector<int>& pitchClasses)
{
    // Bit 0, the root, starts set and the loop begins at 1, so offset 0 is never set twice. For
    // example, {0, 7} sets 0, 7, 12, 19, 24, 31, 36, 43 and 48.
    PadMask mask = 1;
    for (int i = 1; i <= 48; ++i)
        for (auto pc : pitchClasses)
            if (i % 12 == pc)
                mask |= PadMask (1) << i;
    return mask;
}
}

TEST (ScaleIntervalMask, AboveAndBelowForEveryScale)
{
    struct Case
    {
        int scale;
        std::vector<int> above, below;
    };

    // Scale indices 9 and -1 expect all twelve pitch classes, which is every pad, as the check
    // after the loop also shows.
    const Case cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { 1, { 0, 2, 4, 5, 7, 9, 11 }, { 0, 1, 3, 5, 7, 8, 10 } },
        { 2, { 0, 2, 3, 5, 7, 8, 10 }, { 0, 2, 4, 5, 7, 9, 10 } },
        { 3, { 0, 2, 3, 5, 7, 9, 10 }, { 0, 2, 3, 5, 7, 9, 10 } },
        { 4, { 0, 1, 3, 5, 7, 8, 10 }, { 0, 2, 4, 5, 7, 9, 11 } },
        { 5, { 0, 2, 4, 6, 7, 9, 11 }, { 0, 1, 3, 5, 6, 8, 10 } },
        { 6, { 0, 2, 4, 5, 7, 9, 10 }, { 0, 2, 3, 5, 7, 8, 10 } },
        { 7, { 0, 1, 3, 5, 6, 8, 10 }, { 0, 2, 4, 6, 7, 9, 11 } },
        { 9, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { -1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (scaleIntervalMask (c.scale, false), everyOctave (c.above)) << c.scale;
        EXPECT_EQ (scaleIntervalMask (c.scale, true), everyOctave (c.below)) << c.scale;
        // A scale below the root is the mirror of the same scale above it.
        EXPECT_EQ (scaleIntervalMask (c.scale, true), mirrorGridMask (scaleIntervalMask (c.scale, false))) << c.scale;
    }

    EXPECT_EQ (scaleIntervalMask (9, false), PadMasks::allPads);
}

TEST (MirrorGridMask, MovesPitchClassesAndKeepsOctaves)
{
    struct Case
    {
        int from, to;
    };

    // Within an octave, offset n maps to 12 - n and multiples of 12 stay put: 5 goes to 7, 13 to
    // 23, and 47 to 36 + 1 = 37.
    const Case cases[] = { { 0, 0 },   { 5, 7 },   { 7, 5 },   { 1, 11 }, { 13, 23 },
                           { 12, 12 }, { 24, 24 }, { 48, 48 }, { 47, 37 } };

    for (const auto& c : cases)
        EXPECT_EQ (mirrorGridMask (fromOffsets ({ c.from })), fromOffsets ({ c.to })) << c.from;

    // Mirroring twice must give back any mask, including the full and root-only masks.
    for (PadMask mask : { PadMask (0x201080830809), PadMask (0x15AD), PadMasks::allPads, PadMask (1) })
        EXPECT_EQ (mirrorGridMask (mirrorGridMask (mask)), mask);
}

TEST (PadMaskStoredForm, KeepsOffsetsUpTo48AndTheRoot)
{
    // An empty mask still comes back with the root bit set.
    EXPECT_EQ (PadMasks::toStoredForm (0), PadMask (1));
    EXPECT_EQ (PadMasks::toStoredForm (~PadMask (0)), PadMask (0x1FFFFFFFFFFFF));
    // Bit 50 lies past offset 48, so only the root is left.
    EXPECT_EQ (PadMasks::toStoredForm (PadMask (1) << 50), PadMask (1));
}
