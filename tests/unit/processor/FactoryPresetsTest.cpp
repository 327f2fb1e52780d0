/*
 * Checks the factory preset table's accessors and lookups: indices below zero fall back to row 0,
 * ids are found in any letter case, each row's index field matches its position, and the "above"
 * and "below" pad masks of a row are grid mirrors of each other with bit 0 set.
 */
#include "Processor/FactoryPresets.h"

#include <gtest/gtest.h>

TEST (FactoryPresetTable, AccessorsClampAndLookUp)
{
    // Negative indices give row 0's name and id, and both 0 and a negative index give the label
    // "D"; other rows are labelled by their number.
    EXPECT_EQ (getFactoryPresetName (30), "Sediment");
    EXPECT_EQ (getFactoryPresetName (-3), "Default");
    EXPECT_EQ (getFactoryPresetId (-1), "factory.default");
    EXPECT_EQ (getFactoryPresetLabel (0), "D");
    EXPECT_EQ (getFactoryPresetLabel (-4), "D");
    EXPECT_EQ (getFactoryPresetLabel (7), "7");
    EXPECT_EQ (getFactoryPresetDescription (22), "Minor descent across two octaves below.");
    EXPECT_STREQ (getFactoryPreset (22).id, "factory.depth-field");

    // The id lookup ignores letter case, both "default" and "Default" find row 0, and an unknown
    // id gives -1.
    EXPECT_EQ (findFactoryPreset ("FACTORY.DRIFT"), 5);
    EXPECT_EQ (findFactoryPreset ("default"), 0);
    EXPECT_EQ (findFactoryPreset ("Default"), 0);
    EXPECT_EQ (findFactoryPreset ("factory.nothing"), -1);
    EXPECT_TRUE (isDefaultPresetId ("DEFAULT"));
    EXPECT_TRUE (isDefaultPresetId ("Factory.Default"));
    EXPECT_FALSE (isDefaultPresetId ("factory.drift"));

    // Rows up to 12 are not "below" presets and 13 is; -1 falls back to row 0, which is not one
    // either.
    EXPECT_FALSE (isBelowFactoryPreset (-1));
    EXPECT_FALSE (isBelowFactoryPreset (12));
    EXPECT_TRUE (isBelowFactoryPreset (13));

    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_EQ (getFactoryPreset (i).index, i);
}

TEST (FactoryPresetTable, MapsAboveAndBelowAreMirrors)
{
    // For row 13 the below mask is the given value and the above mask is its mirror with bit 0
    // set; row 1 is the other way round, so either side can be the derived one.
    EXPECT_EQ (getFactoryPresetBelowMask (13), PadMask (0x15AD));
    EXPECT_EQ (getFactoryPresetAboveMask (13), mirrorGridMask (0x15AD) | 1);
    EXPECT_EQ (getFactoryPresetAboveMask (1), PadMask (0x201080830809));
    EXPECT_EQ (getFactoryPresetBelowMask (1), mirrorGridMask (0x201080830809) | 1);
    // A negative index gives only bit 0.
    EXPECT_EQ (getFactoryPresetAboveMask (-2), PadMask (1));

    const auto& row = getFactoryPreset (10);
    EXPECT_EQ (row.valueOf (ParameterIds::division), 3);
    EXPECT_EQ (row.valueOf (ParameterIds::oscillator), 3);
    EXPECT_FLOAT_EQ ((float) row.valueOf (ParameterIds::decay), 0.06f);
    EXPECT_EQ (row.seed(), 97531864);
}
