/*
 * Checks that Platform::moveFileToFreeName refuses to move onto a name that is already taken,
 * whether by a regular file or by a dangling symbolic link, and that both files then stay as they
 * were. A move to a free name carries the contents over and removes the source.
 */
#include "AppDataTestFolder.h"

#include "Platform/Platform.h"

using PlatformFiles = AppDataTest;

TEST_F (PlatformFiles, AMoveToAFreeNameNeverReplacesWhatHasTheName)
{
    const auto folder = getAppDataFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("old.mivopreset");
    const auto taken = folder.getChildFile ("taken.mivopreset");
    ASSERT_TRUE (file.replaceWithText ("moving"));
    ASSERT_TRUE (taken.replaceWithText ("newer"));

    // The refusal shows as false, not as an overwrite: the taken file still reads "newer" and the
    // source still reads "moving".
    EXPECT_FALSE (Platform::moveFileToFreeName (file, taken));
    EXPECT_EQ (taken.loadFileAsString(), "newer");
    EXPECT_EQ (file.loadFileAsString(), "moving");

    // A link pointing nowhere has the name as much as a file has.
    const auto link = folder.getChildFile ("link.mivopreset");
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (link, true));
    EXPECT_FALSE (Platform::moveFileToFreeName (file, link));
    EXPECT_TRUE (file.existsAsFile());

    const auto free = folder.getChildFile ("free.mivopreset");
    EXPECT_TRUE (Platform::moveFileToFreeName (file, free));
    EXPECT_EQ (free.loadFileAsString(), "moving");
    EXPECT_FALSE (file.exists());
}
