/*
 * Checks that replaceWholeFile starts over when a stale temporary file sits beside the target, and
 * that no temporary file is left afterwards.
 */
#include "AppDataTestFolder.h"

#include "Processor/WholeFile.h"

using WholeFile = AppDataTest;

TEST_F (WholeFile, ATemporaryFileLeftByAnEarlierAttemptIsStartedAfresh)
{
    const auto target = getAppDataFolder().getChildFile ("data.json");
    const auto temp = getAppDataFolder().getChildFile ("data.json.tmp");
    ASSERT_TRUE (getAppDataFolder().createDirectory().wasOk());
    // The leftover text is longer than the new text, so any of its bytes left in place would show
    // in the target.
    ASSERT_TRUE (temp.replaceWithText ("left over from a crash, longer than what comes now"));

    ASSERT_TRUE (replaceWholeFile (target, juce::String ("new")));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (temp.exists());
}
