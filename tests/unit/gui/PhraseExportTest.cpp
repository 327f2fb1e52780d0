/*
 * Tests phrase export to MIDI files. exportPhrase writes the processor's phrase for a held key
 * into a folder under the first free name, and deleteOldPhraseFiles removes phrase files older
 * than a day. Each test gets two fresh folders under the system temp directory, one for exports
 * and one outside it for link targets, and both are removed afterwards. holdKey runs one audio
 * block with a note-on so a phrase exists, and writeFile sets modification times so the age limit
 * can be tested exactly. The last test runs the same path through PadMapActions with its folder
 * and clock replaced.
 */
#include "Editor/PhraseExport.h"

#include "Controls/EmbeddedModal.h"
#include "Controls/GridPanel.h"
#include "Editor/PadMapActions.h"
#include "Processor/Mivo1AudioProcessor.h"

#include "GridPanelParts.h"
#include "ParameterValues.h"

#include <gtest/gtest.h>

namespace
{
// One day in milliseconds, the age limit for cleanup.
constexpr juce::int64 day = 86400000;
// Whole seconds, so file times set through the file system come back exactly.
constexpr juce::int64 now = 1717171717000;

juce::File makeScratchFolder (const juce::String& name)
{
    // A Uuid in the name keeps separate runs and fixtures from sharing a folder.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("mivo-" + name + "-" + juce::Uuid().toString());
    EXPECT_TRUE (folder.createDirectory().wasOk());
    return folder;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

struct PhraseExportTest : ::testing::Test
{
    Mivo1AudioProcessor processor;
    // Members are built in declaration order, so both folders exist before any test body runs.
    juce::File folder = makeScratchFolder ("phrase-export");
    juce::File outside = makeScratchFolder ("phrase-outside");

    ~PhraseExportTest() override
    {
        // Links are removed themselves; nothing behind them is followed.
        folder.deleteRecursively();
        outside.deleteRecursively();
    }

    void holdKey (int note = 62)
    {
        // Prepares the processor, then sends one 256-sample block with a note-on at sample 0 and
        // velocity 90, so a key is held.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (processor.getAudioBlock().isAnyNoteHeld());
    }

    juce::File writeFile (const juce::File& file, juce::int64 writtenAt, const char* text = "kept")
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        // Cleanup compares this modification time with the now it is given.
        EXPECT_TRUE (file.setLastModificationTime (juce::Time (writtenAt)));
        return file;
    }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Case-sensitive sort for a stable order; the tests here only check that the list is
        // empty.
        names.sort (false);
        return names;
    }
};
}

TEST_F (PhraseExportTest, WritesTheProcessorsPhraseForTheHeldKeyIntoAFreshFile)
{
    holdKey();

    const auto exported = PhraseExport::exportPhrase (processor.getPhraseExport(), folder, now);

    // The first export takes the plain name.
    ASSERT_EQ (exported, folder.getChildFile ("Mivo1-phrase.mid"));
    const juce::TemporaryFile reference (".mid");
    ASSERT_TRUE (processor.getPhraseExport().writeTo (reference.getFile()));
    // Longer than a minimal size and byte-equal to what the phrase writer produces on its own.
    EXPECT_GT (contentOf (exported).getSize(), 22u);
    EXPECT_EQ (contentOf (exported), contentOf (reference.getFile()));
}

TEST_F (PhraseExportTest, LeavesNoFileWhenNoKeyIsHeldOrTheWriteFails)
{
    // An empty juce::File means nothing was exported.
    EXPECT_EQ (PhraseExport::exportPhrase (processor.getPhraseExport(), folder, now), juce::File());
    EXPECT_TRUE (namesInFolder().isEmpty()) << "no key held";

    // Nothing sounds at density 0, so the writer refuses the empty phrase after the file was created.
    ParameterValues::setRealValue (processor, "density", 0.0f);
    holdKey();
    EXPECT_EQ (PhraseExport::exportPhrase (processor.getPhraseExport(), folder, now), juce::File());
    EXPECT_TRUE (namesInFolder().isEmpty()) << "failed write";
}

TEST_F (PhraseExportTest, ANameAlreadyTakenGivesTheNextBracketedName)
{
    holdKey();
    // Occupies the plain name with an existing file whose text must survive the export.
    writeFile (folder.getChildFile ("Mivo1-phrase.mid"), now, "earlier drag");
    // A link pointing nowhere is a taken name too: writing through it would create a file elsewhere.
    const auto planted = outside.getChildFile ("planted.mid");
    // The link at (2) points to a file that does not exist; the export must not write through it.
    ASSERT_TRUE (planted.createSymbolicLink (folder.getChildFile ("Mivo1-phrase(2).mid"), false));

    const auto exported = PhraseExport::exportPhrase (processor.getPhraseExport(), folder, now);

    // The numbering goes plain, then (2), then (3), skipping both taken names.
    EXPECT_EQ (exported, folder.getChildFile ("Mivo1-phrase(3).mid"));
    EXPECT_GT (contentOf (exported).getSize(), 0u);
    EXPECT_EQ (folder.getChildFile ("Mivo1-phrase.mid").loadFileAsString(), "earlier drag");
    EXPECT_FALSE (planted.exists());

    // The next export takes (4), since (3) now exists.
    EXPECT_EQ (PhraseExport::exportPhrase (processor.getPhraseExport(), folder, now),
               folder.getChildFile ("Mivo1-phrase(4).mid"));
}

TEST_F (PhraseExportTest, CleanUpDeletesOnlyOldRegularPhraseFilesDirectlyInTheFolder)
{
    // One second past a day old, so older than the limit.
    const auto old = now - day - 1000;

    const auto oldPhrase = writeFile (folder.getChildFile ("Mivo1-phrase.mid"), old);
    const auto oldNumbered = writeFile (folder.getChildFile ("Mivo1-phrase(7).mid"), old);
    // One second short of a day, so it must be kept.
    const auto recentPhrase = writeFile (folder.getChildFile ("Mivo1-phrase(2).mid"), now - day + 1000);
    // This name and the next two differ from a phrase file only in prefix, extension or case, and
    // all three must stay.
    const auto otherName = writeFile (folder.getChildFile ("Other-phrase.mid"), old);
    const auto otherExtension = writeFile (folder.getChildFile ("Mivo1-phrase.midi"), old);
    const auto otherCase = writeFile (folder.getChildFile ("mivo1-phrase.MID"), old);
    // Only the folder's top level is cleaned; subfolders are not entered.
    const auto inSubfolder = writeFile (folder.getChildFile ("sub").getChildFile ("Mivo1-phrase.mid"), old);
    // A folder with a phrase-like name and an old time must stay, since only regular files are
    // deleted.
    const auto folderLikeAPhrase = folder.getChildFile ("Mivo1-phrase-folder.mid");
    ASSERT_TRUE (folderLikeAPhrase.createDirectory().wasOk());
    ASSERT_TRUE (folderLikeAPhrase.setLastModificationTime (juce::Time (old)));

    // Links named like phrase files, to an old file and to a folder of old phrase files outside.
    const auto target = writeFile (outside.getChildFile ("precious.mid"), old, "precious");
    const auto behindFolderLink = writeFile (outside.getChildFile ("Mivo1-phrase.mid"), old);
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile ("Mivo1-phrase-link.mid"), false));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Mivo1-phrase-dir.mid"), false));

    // Runs with the same now that the file times were set against.
    PhraseExport::deleteOldPhraseFiles (folder, now);

    EXPECT_FALSE (oldPhrase.exists());
    EXPECT_FALSE (oldNumbered.exists());

    for (const auto& kept : { recentPhrase, otherName, otherExtension, otherCase, inSubfolder, behindFolderLink })
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFullPathName();

    EXPECT_TRUE (folderLikeAPhrase.isDirectory());
    // The link's target keeps its text, so nothing was deleted or changed through the link.
    EXPECT_EQ (target.loadFileAsString(), "precious");
}

TEST_F (PhraseExportTest, CleanUpKeepsAFileOfExactlyTwentyFourHours)
{
    // Exactly one day old is kept, and one millisecond more gets it deleted, so only ages strictly
    // over a day count.
    const auto file = writeFile (folder.getChildFile ("Mivo1-phrase.mid"), now - day);

    PhraseExport::deleteOldPhraseFiles (folder, now);
    EXPECT_TRUE (file.existsAsFile());

    PhraseExport::deleteOldPhraseFiles (folder, now + 1);
    EXPECT_FALSE (file.existsAsFile());
}

TEST_F (PhraseExportTest, TheEditorsExportCleansUpAndWritesInItsTemporaryFolder)
{
    // Just the controls needed to build PadMapActions; empty hooks are passed.
    GridPanel grid{ gridPartsOf (processor) };
    EmbeddedModal modal;
    juce::TextButton scaleButton, toggle;
    PadMapActions actions (processor.getPatchModel(), processor.getPhraseExport(), grid, modal, scaleButton, toggle,
                           {});
    // Folder and clock are replaced, so the export lands in the scratch folder at a known now.
    actions.temporaryFolder = [this] { return folder; };
    actions.currentTimeMillis = [] { return now; };

    // Two days old, so the cleanup that runs before the write removes it and frees the plain name.
    const auto stale = writeFile (folder.getChildFile ("Mivo1-phrase.mid"), now - 2 * day);
    holdKey();

    EXPECT_EQ (actions.exportPhraseToTempFile(), folder.getChildFile ("Mivo1-phrase.mid"))
        << "the stale file went first and freed its name";
    // The file at that path now holds the new phrase, not the old text.
    EXPECT_NE (stale.loadFileAsString(), "kept");
}
