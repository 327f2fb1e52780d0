/*
 * Tests the editor's preset file flows (Save As, Save over, Rename and Delete), each driven
 * through the modal dialog pages the PresetFlowsTest fixture exposes. That fixture supplies the
 * processor, preset state, undo history, label, browser and modal, and tests inspect the user
 * preset folder directly. Local helpers read names back out of files, list file names in a fixed
 * order, re-read saved values through a fresh processor, and block a preset's temporary file so
 * writes fail. Checks cover the files on disk, the identity the processor holds, the label with
 * its edited mark and the undo stack size.
 */
#include "Editor/PresetFiles.h"
#include "Processor/FactoryPresets.h"
#include "Processor/ParameterLayout.h"

#include "EditorTestAccess.h"
#include "ParameterValues.h"
#include "PresetFlowsFixture.h"
#include "TestPrinting.h"

#include <gtest/gtest.h>

using ParameterValues::realValue;
using ParameterValues::setRealValue;

namespace
{
// Return submits a field or closes a page; Escape closes one.
const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);

juce::String nameInFile (const juce::File& file)
{
    // Reads the name attribute straight from the XML, so a check sees what the file holds rather
    // than what the editor believes; a file that does not parse gives a marker string.
    const auto xml = juce::parseXML (file);
    return xml != nullptr ? xml->getStringAttribute ("name") : "(unreadable)";
}

juce::StringArray presetFileNames()
{
    juce::StringArray names;

    // Lists only direct children that are files, so a blocking folder from blockTemporaryFileOf
    // never appears.
    for (const auto& file : getUserPresetFolder().findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());

    // A case-sensitive sort gives a fixed order to compare against; "Pads 2.mivopreset" comes
    // before "Pads.mivopreset" because a space sorts below a dot.
    names.sort (false);
    return names;
}

// A folder with content where a preset file's temporary file goes: nothing can write it or remove it, not even
// a user whom file permissions do not stop.
void blockTemporaryFileOf (const juce::File& presetFile)
{
    // The blocker is a folder named like the temporary file, holding one file so that it is not
    // empty.
    const auto blocker = presetFile.getSiblingFile (presetFile.getFileName() + ".tmp");
    // A failed ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());
}

struct PresetFilesTest : PresetFlowsTest
{
    // A user preset made current as a load makes it current.
    juce::File makeCurrentUserPreset (const juce::String& id, const juce::String& name)
    {
        // Saved first, then loaded, so the preset becomes current the way a user's load makes it
        // current.
        const auto file = saveUserPreset (id, name);
        preset->loadUserPreset (id);
        // Confirms the load took, so later failures do not come from a preset that never became
        // current.
        EXPECT_EQ (preset->getUserPresetId(), id);
        return file;
    }

    // The user moves the density, committed as one undo step.
    void editDensity (float value)
    {
        // noteUserEdit and commitPendingEdit bracket the change so it lands on the undo stack as
        // one step, which the edited mark and the undo checks rely on.
        history->noteUserEdit();
        setRealValue (*processor, ParameterIds::density, value);
        history->commitPendingEdit();
    }

    juce::String processorIdentity() const
    {
        juce::String id, name;
        // The identity the processor's patch model holds, joined as id|name; an empty identity
        // reads "|".
        processor->getPatchModel().getUserPresetIdentity (id, name);
        return id + "|" + name;
    }

    // The one listed file holding the preset with this id.
    static juce::File fileOf (const juce::String& id)
    {
        juce::File found;
        int count = 0;

        // "++count == 1" keeps only the first match, while later matches still raise the count so
        // the expectation catches duplicates.
        for (const auto& entry : scanUserPresets())
            if (entry.id == id && ++count == 1)
                found = entry.file;

        EXPECT_EQ (count, 1) << id;
        return found;
    }

    static float savedDensity (const juce::File& file)
    {
        const auto preset = readUserPresetFile (file);
        EXPECT_TRUE (preset.has_value()) << file.getFullPathName();
        // A fresh processor takes the patch, so the value read back comes from the file and not
        // from the processor under test.
        Mivo1AudioProcessor fresh;

        if (preset)
            fresh.getPatchControl().applyPatch (*preset);

        // If the file did not read, this is the fresh processor's value and the expectation above
        // has already failed.
        return realValue (fresh, ParameterIds::density);
    }

    void expectPage (const juce::String& title, const juce::String& message)
    {
        EXPECT_EQ (pageTitle(), title);
        EXPECT_EQ (modal.getPage().message, message);
    }
};
}

//==============================================================================
TEST_F (PresetFilesTest, SaveAsTrimsTheNameAndMakesTheNewPresetCurrentAndUnedited)
{
    // Factory preset 3 becomes the baseline and the history is cleared, so the one edit below
    // marks the label as edited.
    processor->getPatchControl().forceLoadFactoryPreset (3);
    preset->setBaselineFromFactoryPreset();
    history->forgetAll();
    editDensity (0.9f);
    ASSERT_EQ (label.getText(), getFactoryPresetName (3) + " (edited)");
    // Undo stack size before saving, to show later that saving added no step.
    const auto steps = EditorTestAccess::getUndoStack (*history).size();

    files->showSavePresetAsDialog();
    expectPage ("Save Preset As", "Save the current settings as a new user preset. Factory names are reserved.");
    EXPECT_EQ (field().getText(), "") << "a factory preset gives no name to start from";
    enterName ("  Night Bus  ");

    EXPECT_FALSE (modal.isVisible());
    const auto presets = scanUserPresets();
    ASSERT_EQ (presets.size(), 1u);
    const auto& saved = presets[0];
    EXPECT_EQ (saved.name, "Night Bus");
    EXPECT_EQ (saved.file.getFileName(), "Night Bus.mivopreset");
    // The new id is 32 lower-case hexadecimal characters.
    EXPECT_EQ (saved.id.length(), 32);
    EXPECT_TRUE (saved.id.containsOnly ("0123456789abcdef")) << saved.id;
    EXPECT_NEAR (savedDensity (saved.file), 0.9f, 1e-6);

    EXPECT_TRUE (preset->isUserPreset());
    EXPECT_EQ (preset->getUserPresetId(), saved.id);
    EXPECT_EQ (processorIdentity(), saved.id + "|Night Bus");
    EXPECT_EQ (label.getText(), "Night Bus");
    EXPECT_EQ (tooltip(), "User | Night Bus");
    ASSERT_EQ (browser.userPresets.size(), 1u) << "the browser lists it";
    EXPECT_EQ (browser.currentUserPresetId, saved.id);
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), steps) << "saving is no undo step";

    files->showSavePresetAsDialog();
    EXPECT_EQ (field().getText(), "Night Bus") << "a user preset's name is the start";
}

TEST_F (PresetFilesTest, SaveAsRefusesFactoryNamesAndNamesInUseInAnyCaseThenReopensWithTheTypedName)
{
    saveUserPreset ("user.a", "Night Bus");
    const juce::String reserved = "That name belongs to a factory preset. Choose a different name.";
    const juce::String inUse = "A user preset already uses that name. Choose a different name.";

    struct Case
    {
        juce::String typed;
        const char* page;
        juce::String message;
        juce::KeyPress closeWith;
    };

    // Each case differs in case or spacing: "  DEFAULT " trims to a factory name, the lower-cased
    // factory 7 name matches too, and "night bus" and " NIGHT BUS" both match the saved "Night
    // Bus".
    const Case cases[] = {
        { "  DEFAULT ", "Name Reserved", reserved, returnKey },
        { getFactoryPresetName (7).toLowerCase(), "Name Reserved", reserved, escapeKey },
        { "night bus", "Name In Use", inUse, returnKey },
        { " NIGHT BUS", "Name In Use", inUse, escapeKey },
    };

    for (const auto& c : cases)
    {
        files->showSavePresetAsDialog();
        enterName (c.typed);
        expectPage (c.page, c.message);
        ASSERT_EQ (modal.getPage().buttons.size(), 1);
        EXPECT_EQ (modal.getPage().buttons[0].text, "OK");

        // However that page closes, the Save As page comes back with the name as typed, trimmed.
        EXPECT_TRUE (modal.keyPressed (c.closeWith));
        ASSERT_EQ (pageTitle(), "Save Preset As") << c.typed;
        EXPECT_EQ (field().getText(), c.typed.trim());
        // Closes the reopened Save As page; the dialogs never open over another page, so otherwise
        // the next case would open nothing.
        modal.dismiss();
    }

    // Only the preset saved before the loop exists, and none became current.
    EXPECT_EQ (presetFileNames(), juce::StringArray ("Night Bus.mivopreset"));
    EXPECT_FALSE (preset->isUserPreset());
}

TEST_F (PresetFilesTest, TheNameFieldTakesNoFortyNinthCharacter)
{
    // One character over the 48 the field accepts.
    const auto typed = juce::String::repeatedString ("n", 49);

    files->showSavePresetAsDialog();
    type (typed);
    // The field stops at 48 characters, and that cut name is what gets saved.
    EXPECT_EQ (field().getText(), typed.substring (0, 48));
    pressInField (returnKey);

    ASSERT_EQ (scanUserPresets().size(), 1u);
    EXPECT_EQ (scanUserPresets()[0].name, typed.substring (0, 48));

    files->showRenamePresetDialog();
    // The caret goes to the end so the typed character would be appended.
    field().moveCaretToEnd();
    type ("x");
    EXPECT_EQ (field().getText().length(), 48) << "the rename field has the same limit";
}

TEST_F (PresetFilesTest, SaveAsDoesNothingOnCancelEscapeOrABlankName)
{
    struct Case
    {
        const char* name;
        std::function<void()> close;
    };

    const Case cases[] = {
        { "Cancel",
          [this]
          {
              // The text is set directly; closeWithResult(0) then closes the page as Cancel does.
              field().setText ("Kept");
              modal.closeWithResult (0);
          } },
        { "Escape",
          [this]
          {
              type ("Kept");
              pressInField (escapeKey);
          } },
        { "blank name", [this] { enterName ("   "); } },
    };

    for (const auto& c : cases)
    {
        files->showSavePresetAsDialog();
        c.close();
        EXPECT_FALSE (modal.isVisible()) << c.name;
        EXPECT_TRUE (presetFileNames().isEmpty()) << c.name;
        EXPECT_FALSE (preset->isUserPreset()) << c.name;
    }
}

TEST_F (PresetFilesTest, ASaveAsThatCannotWriteShowsItsFailureAndKeepsThePresetAndItsEdits)
{
    makeCurrentUserPreset ("user.a", "Pads");
    // Set outside the history, so the label is refreshed by hand to show the edit.
    setRealValue (*processor, ParameterIds::density, 0.9f);
    preset->updatePresetLabel();
    // Blocks the temporary file of the name about to be typed.
    blockTemporaryFileOf (getUserPresetFolder().getChildFile ("Moon.mivopreset"));

    files->showSavePresetAsDialog();
    enterName ("Moon");

    expectPage ("Could Not Save Preset", "The preset file could not be written.");
    // No Moon file appears, Pads stays current and its edit is kept.
    EXPECT_EQ (presetFileNames(), juce::StringArray ("Pads.mivopreset"));
    EXPECT_EQ (preset->getUserPresetId(), "user.a");
    EXPECT_EQ (processorIdentity(), "user.a|Pads");
    EXPECT_EQ (label.getText(), "Pads (edited)");

    // Return closes the error page without reopening Save As.
    EXPECT_TRUE (modal.keyPressed (returnKey));
    EXPECT_FALSE (modal.isVisible()) << "the error page only informs";
    EXPECT_EQ (label.getText(), "Pads (edited)");
}

//==============================================================================
TEST_F (PresetFilesTest, SaveOverWritesTheCurrentPresetsOwnFileAndClearsTheEditedMark)
{
    // With a factory preset current nothing is written.
    files->saveOverCurrentPreset();
    EXPECT_TRUE (presetFileNames().isEmpty()) << "a factory preset is never saved over";

    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    const auto other = saveUserPreset ("user.b", "Other");
    // Kept to prove the other preset's file is left byte for byte.
    const auto otherText = other.loadFileAsString();
    editDensity (0.9f);
    ASSERT_EQ (label.getText(), "Pads (edited)");
    const auto steps = EditorTestAccess::getUndoStack (*history).size();

    files->saveOverCurrentPreset();

    EXPECT_FALSE (modal.isVisible());
    EXPECT_EQ (label.getText(), "Pads");
    EXPECT_FALSE (preset->isPresetDirty());
    EXPECT_NEAR (savedDensity (file), 0.9f, 1e-6);
    EXPECT_EQ (other.loadFileAsString(), otherText);
    // Still exactly two files, with no new one written beside Pads.
    EXPECT_EQ (presetFileNames(), (juce::StringArray{ "Other.mivopreset", "Pads.mivopreset" }));
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), steps);
}

TEST_F (PresetFilesTest, SaveOverIntoAReadOnlyFolderShowsItsFailureAndKeepsTheEdit)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    const auto before = file.loadFileAsString();
    setRealValue (*processor, ParameterIds::density, 0.9f);
    preset->updatePresetLabel();

    // Read-only; and since root writes into read-only folders all the same, the temporary file's name is taken.
    blockTemporaryFileOf (file);
    // Restored straight after the call, before any check, so a failing expectation cannot leave
    // the folder read-only.
    ASSERT_TRUE (file.getParentDirectory().setReadOnly (true));
    files->saveOverCurrentPreset();
    ASSERT_TRUE (file.getParentDirectory().setReadOnly (false));

    expectPage ("Could Not Save Preset", "The preset file could not be written.");
    EXPECT_EQ (label.getText(), "Pads (edited)");
    EXPECT_TRUE (preset->isPresetDirty());
    EXPECT_NEAR (realValue (*processor, ParameterIds::density), 0.9f, 1e-6);
    // The file's contents are unchanged.
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PresetFilesTest, SaveOverAPresetWhoseFileChangedOutsideNeverTakesAnotherPresetsFile)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> change;
        juce::StringArray filesAfter;
    };

    // In every case the save must write user.a somewhere without overwriting another preset: a
    // missing file is written anew under its name, a name now held by user.z gives "Pads 2", and a
    // renamed file is written in place under its new name.
    const Case cases[] = {
        { "removed", [] (const juce::File& file) { file.deleteFile(); }, { "Pads.mivopreset" } },
        { "removed, its name taken by another preset",
          [this] (const juce::File& file)
          {
              file.deleteFile();
              saveUserPreset ("user.z", "Pads");
          },
          { "Pads 2.mivopreset", "Pads.mivopreset" } },
        { "renamed",
          [] (const juce::File& file) { file.moveFileTo (file.getSiblingFile ("Moved.mivopreset")); },
          { "Moved.mivopreset" } },
    };

    for (const auto& c : cases)
    {
        // A fresh folder per case, so files from the previous case do not clash.
        vendorFolder().deleteRecursively();
        // The file is saved holding 0.3 and 0.9 is set before saving over, so finding 0.9 shows
        // the save reached user.a's file.
        setRealValue (*processor, ParameterIds::density, 0.3f);
        c.change (makeCurrentUserPreset ("user.a", "Pads"));
        juce::StringPairArray othersBefore;

        // Snapshots every preset by id so the loop below can confirm no other file changed.
        for (const auto& entry : scanUserPresets())
            othersBefore.set (entry.id, entry.file.loadFileAsString());

        setRealValue (*processor, ParameterIds::density, 0.9f);
        files->saveOverCurrentPreset();

        EXPECT_FALSE (modal.isVisible()) << c.what;
        EXPECT_EQ (presetFileNames(), c.filesAfter) << c.what;
        EXPECT_NEAR (savedDensity (fileOf ("user.a")), 0.9f, 1e-6) << c.what;
        EXPECT_EQ (label.getText(), "Pads") << c.what;

        for (const auto& entry : scanUserPresets())
        {
            if (entry.id == "user.a")
                continue;

            EXPECT_EQ (entry.file.loadFileAsString(), othersBefore[entry.id]) << c.what;
        }
    }
}

TEST_F (PresetFilesTest, UndoAcrossASaveShowsWhetherTheStateDiffersFromTheFile)
{
    makeCurrentUserPreset ("user.a", "Pads");
    // The value the preset was loaded with, before the edit and the save.
    const auto loaded = realValue (*processor, ParameterIds::density);
    editDensity (0.9f);
    files->saveOverCurrentPreset();
    ASSERT_EQ (label.getText(), "Pads");

    // Undo returns to the loaded value, which now differs from the 0.9 saved in the file, so the
    // label shows the edited mark.
    history->undo();
    EXPECT_NEAR (realValue (*processor, ParameterIds::density), loaded, 1e-6);
    EXPECT_EQ (label.getText(), "Pads (edited)") << "the file holds the saved state now";
    history->redo();
    EXPECT_EQ (label.getText(), "Pads");

    // An edit after Save As undoes back to the new preset, unedited.
    files->showSavePresetAsDialog();
    enterName ("Copy");
    const auto copyId = preset->getUserPresetId();
    ASSERT_NE (copyId, "user.a");
    // An edit and its undo right after Save As must keep the copy current rather than going back
    // to user.a.
    editDensity (0.2f);
    history->undo();
    EXPECT_EQ (preset->getUserPresetId(), copyId);
    EXPECT_EQ (processorIdentity(), copyId + "|Copy");
    EXPECT_EQ (label.getText(), "Copy");
}

//==============================================================================
TEST_F (PresetFilesTest, RenameChangesOnlyTheNameInsideTheSameFile)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    // An unsaved edit, so the label carries the edited mark through the rename.
    editDensity (0.9f);
    const auto steps = EditorTestAccess::getUndoStack (*history).size();

    files->showRenamePresetDialog();
    expectPage ("Rename Preset", "Choose a new name. Factory names are reserved.");
    EXPECT_EQ (field().getText(), "Pads");
    enterName (" Warm Pads ");

    EXPECT_FALSE (modal.isVisible());
    EXPECT_EQ (presetFileNames(), juce::StringArray ("Pads.mivopreset")) << "the file keeps its name";
    // The new name is written inside the same file.
    EXPECT_EQ (nameInFile (file), "Warm Pads");
    EXPECT_EQ (preset->getUserPresetName(), "Warm Pads");
    EXPECT_EQ (processorIdentity(), "user.a|Warm Pads");
    EXPECT_EQ (label.getText(), "Warm Pads (edited)") << "the saved state stays the baseline";
    ASSERT_EQ (browser.userPresets.size(), 1u);
    EXPECT_EQ (browser.userPresets[0].name, "Warm Pads");
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), steps);

    history->undo();
    EXPECT_EQ (label.getText(), "Warm Pads") << "the steps before the rename know the new name";
}

TEST_F (PresetFilesTest, RenameToItsOwnNameInAnyCaseOrToNothingLeavesTheFileAlone)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    const auto before = file.loadFileAsString();

    // The same name in another case or spacing, and a blank name, all close the dialog without
    // writing.
    for (const auto* typed : { "PADS", " pads ", "   " })
    {
        files->showRenamePresetDialog();
        enterName (typed);
        EXPECT_FALSE (modal.isVisible()) << typed;
    }

    // Cancel with a new name typed also leaves the file alone.
    files->showRenamePresetDialog();
    field().setText ("Strings");
    modal.closeWithResult (0);

    // The file is unchanged byte for byte after all four closes.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (label.getText(), "Pads");
}

TEST_F (PresetFilesTest, RenameToAReservedOrUsedNameShowsItsPageThenStartsOverWithTheCurrentName)
{
    makeCurrentUserPreset ("user.a", "Pads");
    saveUserPreset ("user.b", "Keys");

    struct Case
    {
        const char* typed;
        const char* page;
    };

    for (const auto& c : { Case{ "default", "Name Reserved" }, Case{ "KEYS ", "Name In Use" } })
    {
        files->showRenamePresetDialog();
        enterName (c.typed);
        EXPECT_EQ (pageTitle(), c.page);

        // closeWithResult(1) closes the error page; unlike Save As, Rename reopens with the
        // preset's current name.
        modal.closeWithResult (1);
        ASSERT_EQ (pageTitle(), "Rename Preset") << c.typed;
        EXPECT_EQ (field().getText(), "Pads") << "the typed name is not kept";
        // Closes the Rename page so the next case can open it again.
        modal.dismiss();
    }

    // Neither file's name changed.
    EXPECT_EQ (nameInFile (fileOf ("user.a")), "Pads");
    EXPECT_EQ (nameInFile (fileOf ("user.b")), "Keys");
}

TEST_F (PresetFilesTest, ARenameThatCannotWriteKeepsTheOldFileAndName)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> prevent;
    };

    const Case cases[] = {
        { "blocked", [] (const juce::File& file) { blockTemporaryFileOf (file); } },
        { "file gone", [] (const juce::File& file) { file.deleteFile(); } },
    };

    for (const auto& c : cases)
    {
        // A fresh folder per case, so the deleted file of one case does not affect the next.
        vendorFolder().deleteRecursively();
        const auto file = makeCurrentUserPreset ("user.a", "Pads");
        const auto before = file.loadFileAsString();
        c.prevent (file);

        files->showRenamePresetDialog();
        enterName ("Strings");

        expectPage ("Could Not Rename Preset", "The preset file could not be updated.");
        EXPECT_EQ (preset->getUserPresetName(), "Pads") << c.what;
        EXPECT_EQ (processorIdentity(), "user.a|Pads") << c.what;
        EXPECT_EQ (label.getText(), "Pads") << c.what;
        // With the file deleted only its absence is checked; otherwise its contents must be
        // unchanged.
        EXPECT_TRUE (! file.exists() || file.loadFileAsString() == before) << c.what;
        modal.dismiss();
    }
}

TEST_F (PresetFilesTest, ARenameFinishedAfterTheHostChoseAnotherPresetLeavesThatOneCurrent)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");

    // The dialog opens while user.a is current, then the host switches to program 5 before the
    // name is entered.
    files->showRenamePresetDialog();
    processor->setCurrentProgram (5);
    preset->followExternalPresetChange();
    enterName ("Strings");

    // The rename still reaches user.a's file but does not make user.a current again.
    EXPECT_EQ (nameInFile (file), "Strings");
    EXPECT_FALSE (preset->isUserPreset());
    // Empty id and name: the factory preset stays current.
    EXPECT_EQ (processorIdentity(), "|");
    EXPECT_EQ (label.getText(), getFactoryPresetName (5));
}

//==============================================================================
TEST_F (PresetFilesTest, DeleteAsksFirstAndOnlyTheDeleteButtonDeletes)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");

    // Return and Escape both close the question without deleting, so Delete runs only when that
    // button is chosen.
    for (const auto& key : { returnKey, escapeKey })
    {
        files->showDeletePresetDialog();
        expectPage ("Delete Preset", "Delete \"Pads\"?\nThis removes it from your user presets.");
        ASSERT_EQ (modal.getPage().buttons.size(), 2);
        EXPECT_EQ (modal.getPage().buttons[1].text, "Delete");
        EXPECT_TRUE (modal.getPage().buttons[1].destructive);

        EXPECT_TRUE (modal.keyPressed (key));
        EXPECT_FALSE (modal.isVisible());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (preset->getUserPresetId(), "user.a");
    }
}

TEST_F (PresetFilesTest, DeletingTheCurrentPresetRemovesOnlyItsFileLoadsDefaultAndUndoBringsItBack)
{
    // Values set before saving, so Pads holds density 0.77 and scale index 3, which undo must
    // bring back.
    setRealValue (*processor, ParameterIds::density, 0.77f);
    processor->getPatchModel().setScaleIndex (3);
    const auto file = saveUserPreset ("user.a", "Pads");
    const auto kept = saveUserPreset ("user.b", "Keys");
    const auto keptText = kept.loadFileAsString();
    preset->loadUserPreset ("user.a");

    files->showDeletePresetDialog();
    // Result 1 chooses Delete.
    modal.closeWithResult (1);

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (kept.loadFileAsString(), keptText);
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), "Default");
    // Default is factory preset 0.
    EXPECT_EQ (history->getCurrentFactoryIndex(), 0);
    EXPECT_EQ (processorIdentity(), "|");
    ASSERT_EQ (browser.userPresets.size(), 1u);
    EXPECT_EQ (browser.userPresets[0].id, "user.b");

    // Undo makes the preset current again with its values, though its file stays deleted.
    history->undo();
    EXPECT_EQ (preset->getUserPresetId(), "user.a");
    EXPECT_EQ (processorIdentity(), "user.a|Pads");
    EXPECT_EQ (label.getText(), "Pads");
    EXPECT_NEAR (realValue (*processor, ParameterIds::density), 0.77f, 1e-6);
    EXPECT_EQ (processor->getPatchModel().getScaleIndex(), 3);

    // Its file is gone; saving over writes it anew.
    files->saveOverCurrentPreset();
    EXPECT_NEAR (savedDensity (fileOf ("user.a")), 0.77f, 1e-6);
}

TEST_F (PresetFilesTest, DeletingAPresetWhoseFileIsAlreadyGoneLoadsDefaultWithoutAMessage)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    files->showDeletePresetDialog();
    // The file disappears while the question is still open.
    ASSERT_TRUE (file.deleteFile());

    modal.closeWithResult (1);
    EXPECT_FALSE (modal.isVisible());
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), "Default");
}

TEST_F (PresetFilesTest, ADeleteThatFailsKeepsThePresetCurrentAndSaysSo)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    const auto steps = EditorTestAccess::getUndoStack (*history).size();
    // Replaces the file removal with one that always fails.
    files->deletePresetFile = [] (const juce::File&) { return false; };

    files->showDeletePresetDialog();
    modal.closeWithResult (1);

    expectPage ("Could Not Delete Preset", "The preset file could not be removed.");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (preset->getUserPresetId(), "user.a");
    EXPECT_EQ (label.getText(), "Pads");
    // A failed delete adds no undo step.
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), steps);
}

//==============================================================================
TEST_F (PresetFilesTest, DialogsNeedAUserPresetAndNeverOpenOverAnotherPage)
{
    // With a factory preset current, neither dialog opens.
    files->showRenamePresetDialog();
    files->showDeletePresetDialog();
    EXPECT_FALSE (modal.isVisible()) << "rename and delete need a user preset";

    makeCurrentUserPreset ("user.a", "Pads");
    DialogPageSpec other;
    other.title = "Other";
    other.addButton ({ "OK", 1, true, false });

    for (const auto& open : { std::function<void()> ([this] { files->showSavePresetAsDialog(); }),
                              std::function<void()> ([this] { files->showRenamePresetDialog(); }),
                              std::function<void()> ([this] { files->showDeletePresetDialog(); }) })
    {
        // Another page is showing; each open call must leave it in place.
        modal.showPage (other, nullptr);
        open();
        EXPECT_EQ (pageTitle(), "Other");
    }

    // An error dialog replaces whatever page is showing.
    files->showErrorDialog ("Could Not Save Preset", "The preset file could not be written.");
    EXPECT_EQ (pageTitle(), "Could Not Save Preset") << "an error page takes the place of any page";
}

TEST_F (PresetFilesTest, AResultArrivingAfterThePresetFilesAreGoneDoesNothing)
{
    const auto file = makeCurrentUserPreset ("user.a", "Pads");
    files->showDeletePresetDialog();
    // The preset files object is destroyed while its Delete question is still open.
    files.reset();

    // The result arrives with nothing left to act on it: the file stays and user.a stays current.
    modal.closeWithResult (1);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (preset->getUserPresetId(), "user.a");
}
