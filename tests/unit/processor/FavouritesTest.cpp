/*
 * Tests the favourites file in the app-data folder. Loading trims ids, drops empty, duplicate and
 * default ones, and leaves the list empty for a missing or malformed file. Saving writes one line
 * of versioned JSON that reads back unchanged. setPresetFavourite writes only when the list
 * changed and keeps the change in memory when the write fails. The processor reads the file when
 * it is constructed and writes through its favourites member.
 */
#include "AppDataTestFolder.h"
#include "TestPrinting.h"

#include "Processor/FavouritesFile.h"
#include "Processor/Mivo1AudioProcessor.h"

namespace
{
juce::File favouritesFile()
{
    return getAppDataFolder().getChildFile ("favorites.json");
}

void writeFavouritesFile (const juce::String& text)
{
    // The app-data folder may not exist yet, so it is created before the text is written; a failed
    // ASSERT here returns only from this helper.
    ASSERT_TRUE (getAppDataFolder().createDirectory().wasOk());
    ASSERT_TRUE (favouritesFile().replaceWithText (text));
}

juce::StringArray loaded()
{
    // The list starts with "stale" so the missing-file cases show that loadFavourites empties the
    // list rather than adding to it.
    juce::StringArray list{ "stale" };
    loadFavourites (list);
    return list;
}
}

using FavouritesFile = AppDataTest;

TEST_F (FavouritesFile, LoadingTrimsAndDropsEmptyDuplicateAndDefaultIds)
{
    writeFavouritesFile (R"({"version": 1, "ids": ["  factory.drift  ", "factory.drift", "Default", "", "   ",
                             "FACTORY.DEFAULT", 5, "Factory.Drift", "user-1"]})");

    // Ids are compared case-sensitively after trimming, so "Factory.Drift" survives beside
    // "factory.drift". "Default" and "FACTORY.DEFAULT" are dropped as default ids, and the number
    // 5 is kept as its text.
    EXPECT_EQ (loaded(), (juce::StringArray{ "factory.drift", "5", "Factory.Drift", "user-1" }));
}

TEST_F (FavouritesFile, MissingOrMalformedFileGivesAnEmptyList)
{
    // No file exists yet at this point.
    EXPECT_TRUE (loaded().isEmpty());

    // The failing texts are an empty file, text that is not JSON, an array root, ids that are not
    // an array, no ids member, and a document cut short.
    for (auto* text : { "", "not json", "[\"factory.drift\"]", R"({"ids": "factory.drift"})", R"({"version": 1})",
                        R"({"ids": ["factory.drift")" })
    {
        writeFavouritesFile (text);
        EXPECT_TRUE (loaded().isEmpty()) << text;
    }

    // Nesting deep enough to exhaust the JSON reader's stack is refused before it is read.
    writeFavouritesFile (R"({"ids": ["factory.drift"], "x": )" + juce::String::repeatedString ("[", 200000));
    EXPECT_TRUE (loaded().isEmpty());
    // Brackets inside strings do not count toward the nesting limit, and shallow nesting in
    // another member does not spoil the ids.
    writeFavouritesFile (R"({"ids": ["factory.drift", "[[[{{{", "q\"[{"], "x": [[[[[[[[[[]]]]]]]]]]})");
    EXPECT_EQ (loaded(), juce::StringArray ({ "factory.drift", "[[[{{{", "q\"[{" }));

    // A folder standing where the file should be also loads as an empty list.
    favouritesFile().deleteFile();
    ASSERT_TRUE (favouritesFile().createDirectory().wasOk());
    EXPECT_TRUE (loaded().isEmpty());
}

TEST_F (FavouritesFile, SavedFileIsOneLineOfJsonThatLoadsBack)
{
    // JUCE's writer escapes a character beyond the basic plane as two surrogates, which must read back as one.
    const juce::StringArray ids{ "factory.drift", "3f2a\"quoted\"", juce::String::fromUTF8 ("keys \xf0\x9f\x8e\xb9") };
    // The ids cover a plain id, embedded quotes, and a four-byte UTF-8 character.
    ASSERT_TRUE (saveFavourites (ids));

    const auto text = favouritesFile().loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("{\"version\": 1, \"ids\": ["));
    EXPECT_EQ (loaded(), ids);

    // An empty list still writes the version and an empty ids array.
    ASSERT_TRUE (saveFavourites ({}));
    const auto empty = juce::JSON::parse (favouritesFile().loadFileAsString());
    ASSERT_NE (empty["ids"].getArray(), nullptr);
    EXPECT_TRUE (empty["ids"].getArray()->isEmpty());
    EXPECT_EQ ((int) empty["version"], 1);
}

TEST_F (FavouritesFile, FirstFavouriteCreatesTheFolders)
{
    // Before the first favourite is set, not even the vendor folder exists.
    ASSERT_FALSE (vendorFolder().exists());

    juce::StringArray list;
    // The result is true because the list changed and the file, with its folders, was written.
    EXPECT_TRUE (setPresetFavourite (list, "factory.drift", true));
    EXPECT_TRUE (favouritesFile().existsAsFile());
    EXPECT_EQ (loaded(), (juce::StringArray{ "factory.drift" }));
}

TEST_F (FavouritesFile, UnwritableFolderGivesFalseAndKeepsTheChangeInMemory)
{
    blockVendorFolder();

    juce::StringArray list;
    // The write fails, yet the new id stays in the list, and a later explicit save fails the same
    // way.
    EXPECT_FALSE (setPresetFavourite (list, "factory.drift", true));
    EXPECT_EQ (list, (juce::StringArray{ "factory.drift" }));
    EXPECT_FALSE (saveFavourites (list));
}

TEST_F (FavouritesFile, AFailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE (saveFavourites ({ "factory.drift" }));

    // A folder with content where the temporary file goes: it can be neither written nor removed.
    ASSERT_TRUE (favouritesFile().getSiblingFile ("favorites.json.tmp").getChildFile ("inside").create().wasOk());

    juce::StringArray list{ "factory.drift" };
    // The failed write leaves the file holding only the earlier id.
    EXPECT_FALSE (setPresetFavourite (list, "factory.vault", true));
    EXPECT_EQ (loaded(), (juce::StringArray{ "factory.drift" }));
}

TEST_F (FavouritesFile, MarkingAndUnmarking)
{
    juce::StringArray list;

    // Default ids in any case or padding, and empty or blank ids, are refused and never create the
    // file.
    for (auto* defaultId : { "factory.default", "Default", " FACTORY.DEFAULT ", "", "   " })
        EXPECT_FALSE (setPresetFavourite (list, defaultId, true)) << defaultId;

    EXPECT_FALSE (favouritesFile().exists());

    // The id is trimmed before it is added.
    EXPECT_TRUE (setPresetFavourite (list, " factory.drift ", true));
    ASSERT_TRUE (favouritesFile().deleteFile());
    // The file was deleted, so a second write would show; adding an id already present returns
    // false and writes nothing.
    EXPECT_FALSE (setPresetFavourite (list, "factory.drift", true));
    EXPECT_FALSE (favouritesFile().exists()) << "an unchanged list is not written again";

    // An id differing only in case counts as a new one and is appended.
    EXPECT_TRUE (setPresetFavourite (list, "FACTORY.DRIFT", true));
    EXPECT_EQ (list, (juce::StringArray{ "factory.drift", "FACTORY.DRIFT" }));

    // Removing returns true while the id is present and false once it is gone.
    EXPECT_TRUE (setPresetFavourite (list, "factory.drift", false));
    EXPECT_FALSE (setPresetFavourite (list, "factory.drift", false));
    EXPECT_EQ (loaded(), (juce::StringArray{ "FACTORY.DRIFT" }));
}

TEST_F (FavouritesFile, ProcessorReadsTheFileWhenConstructedAndWritesThroughItsMember)
{
    writeFavouritesFile (R"({"version": 1, "ids": ["factory.vault"]})");

    // The constructor has already loaded the file, and setFavourite on the member saves the list
    // with the new id appended.
    Mivo1AudioProcessor processor;
    EXPECT_EQ (processor.getFavourites().getIds(), (juce::StringArray{ "factory.vault" }));

    EXPECT_TRUE (processor.getFavourites().setFavourite ("factory.drift", true));
    EXPECT_EQ (loaded(), (juce::StringArray{ "factory.vault", "factory.drift" }));
}
