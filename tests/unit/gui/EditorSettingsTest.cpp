/*
 * Exercises loadTooltipsSetting and saveTooltipsSetting against the settings file in the app-data
 * folder that the AppDataTest fixture provides. In the listed cases, the tooltips read as off just
 * when the JSON root is an object whose case-sensitive "tooltips" member is boolean false, or the
 * word false in any case with white space around it. Absent, unreadable, oddly shaped or deeply
 * nested files leave them on. Saving writes a single-line JSON object that replaces any other
 * content, and a failed save keeps the previous file and its reading.
 */
#include "AppDataTestFolder.h"

#include "Editor/EditorSettings.h"

#include <optional>

namespace
{
// The folder is created first because the file's parent may not exist yet. An ASSERT in a void
// helper returns only from the helper, so the calling test carries on.
void writeSettingsFile (const juce::String& text)
{
    ASSERT_TRUE (getAppDataFolder().createDirectory().wasOk());
    ASSERT_TRUE (getSettingsFile().replaceWithText (text));
}

// nestedArrays (3) gives "[[[]]]", and a depth of 200000 gives 400000 brackets, enough to overrun
// a recursive reader.
juce::String nestedArrays (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
}

using SettingsFile = AppDataTest;

TEST_F (SettingsFile, ReadingsOfTheTooltipsMember)
{
    struct Case
    {
        const char* name;
        std::optional<juce::String> text; // none: no file
        bool expected;
    };

    const Case cases[] = {
        { "no file", std::nullopt, true },
        { "boolean false", R"({"tooltips": false})", false },
        { "boolean true", R"({"tooltips": true})", true },
        { "other members beside it", R"({"theme": "dark", "tooltips": false, "size": 2})", false },
        { "the word false", R"({"tooltips": "false"})", false },
        { "the word false in capitals with white space", "{\"tooltips\": \"  FALSE \\t\"}", false },
        { "the word no", R"({"tooltips": "no"})", true },
        { "an empty string", R"({"tooltips": ""})", true },
        { "the number 0", R"({"tooltips": 0})", true },
        { "null", R"({"tooltips": null})", true },
        { "an object", R"({"tooltips": {"on": false}})", true },
        { "an array", R"({"tooltips": [false]})", true },
        { "no member", R"({"hoverHelp": false})", true },
        { "member name in another case", R"({"Tooltips": false})", true },
        { "a root that is an array", R"([{"tooltips": false}])", true },
        { "a root that is false", "false", true },
        { "a root that is a string", "\"false\"", true },
        { "an empty file", "", true },
        { "not JSON", "tooltips = false", true },
        { "nested deeper than a settings file ever is", R"({"tooltips": false, "x": )" + nestedArrays (40) + "}",
          true },
        { "nested deep enough to exhaust the reader's stack", nestedArrays (200000), true },
    };

    // The file is deleted before every case, so text written by an earlier case cannot leak into a
    // "no file" case.
    for (const auto& c : cases)
    {
        getSettingsFile().deleteFile();

        if (c.text.has_value())
            writeSettingsFile (*c.text);

        // The case name is streamed into the failure message, since every case runs inside one
        // test.
        EXPECT_EQ (loadTooltipsSetting(), c.expected) << c.name;
    }
}

TEST_F (SettingsFile, AFolderInPlaceOfTheFileLeavesTheTooltipsOn)
{
    // A directory sits at the file's own path; reading it must fall back to tooltips on.
    ASSERT_TRUE (getSettingsFile().createDirectory().wasOk());
    EXPECT_TRUE (loadTooltipsSetting());
}

TEST_F (SettingsFile, SavedSettingIsOneLineOfJsonThatLoadsBack)
{
    // The fixture starts without the app-data folder, so the save has to create it.
    ASSERT_FALSE (getAppDataFolder().exists());

    ASSERT_TRUE (saveTooltipsSetting (false));
    // The comparison is exact: no byte order mark, no trailing newline and no spaces beyond those
    // shown.
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": false})") << "no BOM, no line end";
    EXPECT_FALSE (loadTooltipsSetting());

    ASSERT_TRUE (saveTooltipsSetting (true));
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": true})");
    EXPECT_TRUE (loadTooltipsSetting());
}

TEST_F (SettingsFile, SavingReplacesAnyOtherContent)
{
    // Starts from a file with an extra member, to show that saving does not merge.
    writeSettingsFile (R"({"tooltips": true, "theme": "dark"})");

    ASSERT_TRUE (saveTooltipsSetting (false));
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": false})");
}

TEST_F (SettingsFile, AFailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE (saveTooltipsSetting (false));

    // A folder with content where the temporary file goes: it can be neither written nor removed.
    ASSERT_TRUE (getSettingsFile().getSiblingFile ("settings.json.tmp").getChildFile ("inside").create().wasOk());

    // The save returns false because the temporary sibling is a non-empty folder.
    EXPECT_FALSE (saveTooltipsSetting (true));
    // The earlier content is untouched, and it still reads as off.
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": false})");
    EXPECT_FALSE (loadTooltipsSetting());
}

TEST_F (SettingsFile, AnUnwritableFolderFailsTheSaveAndLeavesTheTooltipsOn)
{
    // With the folder blocked, no file appears and the default reading, on, stands.
    blockVendorFolder();

    EXPECT_FALSE (saveTooltipsSetting (false));
    EXPECT_FALSE (getSettingsFile().exists());
    EXPECT_TRUE (loadTooltipsSetting());
}
