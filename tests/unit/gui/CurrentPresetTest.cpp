/*
 * Checks the editor's current-preset controller end to end. Each test drives a real processor's
 * parameters, patch model and preset files, then calls the controller and reads back the label,
 * its tooltip, the browser's record of the current preset, the undo history and the discard page.
 * The PresetFlowsTest fixture provides the processor, preset, history, browser, label, modal, row
 * buttons and an identity record, plus helpers that write user preset and favourites files. Order
 * matters throughout: a parameter change shows in the label only after updatePresetLabel, and a
 * changed identity or preset file only after refreshSavedBaseline.
 */
#include "Editor/CurrentPreset.h"
#include "Processor/FactoryPresets.h"
#include "Processor/FavouritesFile.h"
#include "Processor/ParameterLayout.h"

#include "EditorTestAccess.h"
#include "ParameterValues.h"
#include "PresetFlowsFixture.h"

#include <gtest/gtest.h>

using ParameterValues::setRealValue;

using CurrentPresetTest = PresetFlowsTest;

// Edited state is a comparison with the saved baseline, not a sticky flag: density 0.9 sets the
// mark, and moving it back to 0.5 clears it again.
TEST_F (CurrentPresetTest, FactoryLabelShowsNameDescriptionAndTheEditedMark)
{
    // A fresh fixture starts on factory preset 0, whose tooltip at rest is just its description.
    EXPECT_EQ (label.getText(), "Default");
    EXPECT_EQ (tooltip(), getFactoryPresetDescription (0));
    EXPECT_FALSE (preset->isPresetDirty());

    setRealValue (*processor, ParameterIds::density, 0.9f);
    preset->updatePresetLabel();
    EXPECT_EQ (label.getText(), "Default (edited)");
    // Once edited, the tooltip leads with the full label, then " | ", then the description.
    EXPECT_EQ (tooltip(), "Default (edited) | " + getFactoryPresetDescription (0));
    EXPECT_TRUE (browser.currentIsEdited);
    EXPECT_EQ (browser.currentFactoryIndex, 0);

    setRealValue (*processor, ParameterIds::density, 0.5f);
    preset->updatePresetLabel();
    EXPECT_EQ (label.getText(), "Default") << "back at the saved value, the mark goes";
    EXPECT_FALSE (browser.currentIsEdited);
}

// Runs over every factory index from 0 to numFactoryPresets - 1, so any preset whose load leaves
// values that differ from its own baseline fails here under its name.
TEST_F (CurrentPresetTest, FactoryBaselineIsTheStateEveryFactoryLoadLeaves)
{
    for (int index = 0; index < numFactoryPresets; ++index)
    {
        processor->getPatchControl().forceLoadFactoryPreset (index);
        preset->setBaselineFromFactoryPreset();
        EXPECT_FALSE (preset->isPresetDirty()) << getFactoryPresetName (index);
        EXPECT_EQ (preset->getSavedBaseline().presetIndex, index);
    }
}

TEST_F (CurrentPresetTest, UserPresetIdentityIsTakenFromTheFileAndFallsBackWhenItIsGone)
{
    processor->getPatchControl().forceLoadFactoryPreset (3);
    setRealValue (*processor, ParameterIds::density, 0.66f);
    const auto file = saveUserPreset ("user.a", "Night Bus");
    // The patch model is given a stale name; refreshSavedBaseline reads the file for id user.a and
    // writes the file's name, Night Bus, back into the patch model.
    processor->getPatchModel().setUserPresetIdentity ("user.a", "Old Name");

    preset->refreshSavedBaseline();
    preset->updatePresetLabel();
    EXPECT_TRUE (preset->isUserPreset());
    EXPECT_EQ (preset->getUserPresetName(), "Night Bus") << "the name stored in the file wins";
    juce::String id, name;
    processor->getPatchModel().getUserPresetIdentity (id, name);
    EXPECT_EQ (name, "Night Bus");
    EXPECT_EQ (label.getText(), "Night Bus");
    // A user preset's tooltip is "User | " followed by its name.
    EXPECT_EQ (tooltip(), "User | Night Bus");
    EXPECT_EQ (browser.currentUserPresetId, "user.a");
    EXPECT_FALSE (preset->isPresetDirty());

    setRealValue (*processor, ParameterIds::density, 0.2f);
    preset->updatePresetLabel();
    EXPECT_EQ (label.getText(), "Night Bus (edited)");
    EXPECT_EQ (tooltip(), "User | Night Bus (edited)") << "the whole name with the mark, which the label may shorten";

    // With the file gone, refreshing drops the user identity from the editor only: the label falls
    // back to factory preset 3, loaded before the save, and still carries the edited mark.
    ASSERT_TRUE (file.deleteFile());
    preset->refreshSavedBaseline();
    preset->updatePresetLabel();
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), getFactoryPresetName (3) + " (edited)");
    processor->getPatchModel().getUserPresetIdentity (id, name);
    EXPECT_EQ (id, "user.a") << "the processor's identity is left as it was";
}

TEST_F (CurrentPresetTest, SelectingAFactoryPresetIsOneStepThatUndoesBackToTheUserPreset)
{
    setRealValue (*processor, ParameterIds::cutoff, 0.3f);
    saveUserPreset ("user.b", "Pads");
    processor->getPatchModel().setUserPresetIdentity ("user.b", "Pads");
    preset->refreshSavedBaseline();
    // forgetAll empties the history and noteUserEdit opens a pending edit that the cutoff change
    // fills; selectFactoryPreset commits that edit before its own load, which is why two entries
    // are expected.
    history->forgetAll();
    history->noteUserEdit();
    setRealValue (*processor, ParameterIds::cutoff, 0.8f);

    preset->selectFactoryPreset (7);
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), 2u) << "the pending edit, then the load";
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), getFactoryPresetName (7));
    EXPECT_EQ (history->getCurrentFactoryIndex(), 7);

    // Undo restores both the user identity and its baseline of cutoff 0.3, so the live value 0.8
    // shows as edited.
    history->undo();
    EXPECT_TRUE (preset->isUserPreset());
    EXPECT_EQ (preset->getUserPresetId(), "user.b");
    EXPECT_EQ (label.getText(), "Pads (edited)") << "the baseline came back with the identity";

    history->redo();
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), getFactoryPresetName (7));
    juce::String id, name;
    // After redo the patch model reports no user identity at all.
    EXPECT_FALSE (processor->getPatchModel().getUserPresetIdentity (id, name));
}

TEST_F (CurrentPresetTest, AnOutsidePresetChangeMakesItsFactoryPresetCurrent)
{
    saveUserPreset ("user.c", "Keys");
    processor->getPatchModel().setUserPresetIdentity ("user.c", "Keys");
    preset->refreshSavedBaseline();
    ASSERT_TRUE (preset->isUserPreset());

    // The program change is made on the processor, not through the editor;
    // followExternalPresetChange then clears the user identity in the controller, the patch model
    // and the browser, and makes factory preset 5 current.
    processor->setCurrentProgram (5);
    preset->followExternalPresetChange();
    EXPECT_FALSE (preset->isUserPreset());
    EXPECT_TRUE (preset->getUserPresetName().isEmpty());
    juce::String id, name;
    EXPECT_FALSE (processor->getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (label.getText(), getFactoryPresetName (5));
    EXPECT_EQ (browser.currentFactoryIndex, 5);
    EXPECT_TRUE (browser.currentUserPresetId.isEmpty());
}

TEST_F (CurrentPresetTest, RowButtonsFollowTheBrowserAndTheSelectedPreset)
{
    // The browser button and the row swap places with the open state; close and save-as need only
    // an open browser, while save, rename and delete also need a user preset to be selected.
    struct Case
    {
        bool open, userSelected;
        bool browserVisible, rowVisible, saveEnabled;
    };

    for (const auto& c : { Case{ false, false, true, false, false }, Case{ false, true, true, false, false },
                           Case{ true, false, false, true, false }, Case{ true, true, false, true, true } })
    {
        // The identity record is set directly, so no preset has to be loaded;
        // updatePresetRowButtons then recomputes the row from it and from the open state.
        identity.isUserPreset = c.userSelected;
        identity.userPresetId = c.userSelected ? "user.d" : "";
        preset->setPresetBrowserOpen (c.open);
        preset->updatePresetRowButtons();

        EXPECT_EQ (browserButton.isVisible(), c.browserVisible);
        EXPECT_TRUE (browserButton.isEnabled());

        for (auto* button : { &closeButton, &saveButton, &saveAsButton, &renameButton, &deleteButton })
            EXPECT_EQ (button->isVisible(), c.rowVisible);

        EXPECT_EQ (closeButton.isEnabled(), c.open);
        EXPECT_EQ (saveAsButton.isEnabled(), c.open);
        for (auto* button : { &saveButton, &renameButton, &deleteButton })
            EXPECT_EQ (button->isEnabled(), c.saveEnabled) << c.open << c.userSelected;
    }
}

TEST_F (CurrentPresetTest, OpeningTheBrowserRereadsFavouritesAndPresetsOutsideChangesIncluded)
{
    saveUserPreset ("user.e", "Late Add");
    juce::StringArray outside{ "user.e", "factory.drift" };
    // Both files are written after the fixture is set up, as a change made outside the editor;
    // opening the browser has to find the new preset and the favourite.
    ASSERT_TRUE (saveFavourites (outside));

    preset->setPresetBrowserOpen (true);
    EXPECT_TRUE (preset->isBrowserOpen());
    EXPECT_TRUE (browserButton.getToggleState());
    EXPECT_EQ (browserButton.getTooltip(), "Close the preset browser.");
    // layouts counts the layout passes the controller asks for: one per change of the open state,
    // none when it is set to the state it already has.
    EXPECT_EQ (layouts, 1);
    ASSERT_EQ (browser.userPresets.size(), 1u);
    EXPECT_EQ (browser.userPresets[0].name, "Late Add");
    EXPECT_TRUE (preset->isFavouritePreset ("factory.drift"));

    preset->setPresetBrowserOpen (true);
    EXPECT_EQ (layouts, 1) << "no change, no layout";
    preset->setPresetBrowserOpen (false);
    EXPECT_EQ (browserButton.getTooltip(), "Open the preset browser.");
    EXPECT_FALSE (browserButton.getToggleState());
    EXPECT_EQ (layouts, 2);
}

TEST_F (CurrentPresetTest, FavouritesNeverIncludeTheDefaultPresetAndCompareTrimmedIdsExactly)
{
    // A file written elsewhere may list the Default preset; it still never shows as a favourite.
    ASSERT_TRUE (saveFavourites ({ "factory.default", "default" }));
    preset->setPresetBrowserOpen (true);
    // setFavourite returns true when it adds ember; the file itself lists only Default ids, which
    // never count as favourites.
    ASSERT_TRUE (preset->setFavourite ("factory.ember", true));

    struct Case
    {
        const char* id;
        bool favourite;
    };

    // Ids are trimmed before comparing but case is kept, so "  factory.ember " matches and
    // "Factory.Ember" does not; both Default spellings and the empty id are never favourites, and
    // drift is in neither the file nor the added set.
    for (const auto& c : { Case{ "factory.ember", true }, Case{ "  factory.ember ", true },
                           Case{ "Factory.Ember", false }, Case{ "factory.default", false }, Case{ "DEFAULT", false },
                           Case{ "", false }, Case{ "factory.drift", false } })
        EXPECT_EQ (preset->isFavouritePreset (c.id), c.favourite) << "'" << c.id << "'";
}

TEST_F (CurrentPresetTest, StepsRunThroughTheFactoryPresetsThenTheUserPresetsByNameAndWrap)
{
    // Saved in this order; listed A, b, c.
    saveUserPreset ("user.c", "c");
    saveUserPreset ("user.a", "A");
    saveUserPreset ("user.b", "b");
    processor->getPatchControl().forceLoadFactoryPreset (0);
    history->forgetAll();

    // Reports the user preset's name when one is current and otherwise the factory index as text,
    // so a single string covers both kinds of preset.
    const auto where = [this]
    { return preset->isUserPreset() ? preset->getUserPresetName() : juce::String (history->getCurrentFactoryIndex()); };

    struct Case
    {
        int step;
        const char* after;
    };

    preset->stepPreset (-1);
    EXPECT_EQ (where(), "c") << "back from Default to the last user preset";

    // From c, +1 wraps to factory 0, the next +1 goes to 1, and -1 returns to 0.
    for (const auto& c : { Case{ 1, "0" }, Case{ 1, "1" }, Case{ -1, "0" } })
    {
        preset->stepPreset (c.step);
        EXPECT_EQ (where(), c.after);
    }

    preset->selectFactoryPreset (24);
    // From the last factory preset, +1 enters the user presets at the first by name, and -1 from A
    // leaves them back to 24.
    for (const auto& c : { Case{ 1, "A" }, Case{ 1, "b" }, Case{ -1, "A" }, Case{ -1, "24" } })
    {
        preset->stepPreset (c.step);
        EXPECT_EQ (where(), c.after);
    }

    // The current user preset's file removed outside the plug-in: the step starts from the factory index it holds.
    preset->stepPreset (1);
    ASSERT_EQ (where(), "A");
    // The factory index the history still holds while user preset A is current; the next step
    // starts from it.
    const auto storedIndex = history->getCurrentFactoryIndex();
    for (const auto& entry : scanUserPresets())
        entry.file.deleteFile();

    // With every user file gone the step stays among the factory presets: a stored index of 24,
    // for instance, gives (24 + 1) % 25 = 0.
    preset->stepPreset (1);
    EXPECT_EQ (where(), juce::String ((storedIndex + 1) % numFactoryPresets)) << "the ring of 25 alone";
    preset->selectFactoryPreset (0);
    // -1 from 0 with no user presets wraps to 24, the last factory index.
    preset->stepPreset (-1);
    EXPECT_EQ (where(), "24");
}

TEST_F (CurrentPresetTest, UnsavedEditsAreDiscardedOnlyWhenTheUserSaysSo)
{
    int runs = 0;
    // A clean preset needs no page, so the action runs at once and the modal stays hidden.
    preset->confirmDiscardEdits ([&] { ++runs; });
    EXPECT_EQ (runs, 1) << "nothing to lose: at once";
    EXPECT_FALSE (modal.isVisible());

    setRealValue (*processor, ParameterIds::density, 0.9f);

    // Return and Escape each close the page without running the action, so runs stays at 1.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) })
    {
        preset->confirmDiscardEdits ([&] { ++runs; });
        ASSERT_TRUE (modal.isVisible());
        EXPECT_EQ (modal.getPage().title, "Unsaved Preset Edits");
        EXPECT_EQ (modal.getPage().message, "This preset has unsaved edits.\nDiscard them and continue?");
        EXPECT_TRUE (modal.keyPressed (key));
        EXPECT_FALSE (modal.isVisible());
        EXPECT_EQ (runs, 1) << "Return and Escape keep the edits";
    }

    // A second request while the page is open is ignored; closeWithResult (1) is the Discard
    // choice, which runs only the first action and raises runs from 1 to 2.
    preset->confirmDiscardEdits ([&] { ++runs; });
    preset->confirmDiscardEdits ([&] { runs += 100; });
    modal.closeWithResult (1);
    EXPECT_EQ (runs, 2) << "Discard runs the first action; the one asked for under its page was dropped";
}

TEST_F (CurrentPresetTest, ChoosingTheCurrentPresetAgainDoesNothingUnlessItHasEdits)
{
    // Starts clean on factory preset 3 with an empty history, so every undo entry below comes from
    // the calls under test.
    processor->getPatchControl().forceLoadFactoryPreset (3);
    preset->setBaselineFromFactoryPreset();
    history->forgetAll();

    // Choosing the current clean preset adds no entry; initPreset then loads Default as one entry.
    preset->loadFactoryPresetWithConfirm (3);
    preset->initPreset();
    EXPECT_EQ (history->getCurrentFactoryIndex(), 0) << "Init on an unchanged preset loads Default at once";
    // On an unchanged Default, neither a second Init nor choosing index 0 adds an entry, so the
    // single entry is the first Init's.
    preset->initPreset();
    preset->loadFactoryPresetWithConfirm (0);
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), 1u)
        << "unchanged Default: Init and choosing it again do nothing";
    EXPECT_FALSE (modal.isVisible());

    // Editing leap makes Default dirty, so choosing it again asks first; result 1 discards the
    // edit by reloading Default, whose leap is 0.
    setRealValue (*processor, ParameterIds::leap, 0.7f);
    preset->loadFactoryPresetWithConfirm (0);
    ASSERT_TRUE (modal.isVisible());
    modal.closeWithResult (1);
    EXPECT_FALSE (preset->isPresetDirty()) << "Discard reloads it";
    EXPECT_NEAR (ParameterValues::realValue (*processor, ParameterIds::leap), 0.0f, 1e-6);
}

TEST_F (CurrentPresetTest, LoadingAUserPresetIsOneStepAndAFileThatCannotBeReadChangesNothing)
{
    setRealValue (*processor, ParameterIds::rhythm, 0.4f);
    saveUserPreset ("user.f", "Fog");
    const auto broken = saveUserPreset ("user.g", "Gone Bad");
    processor->getPatchControl().forceLoadFactoryPreset (2);
    history->forgetAll();

    // An id with no file is ignored and adds no undo entry.
    preset->loadUserPreset ("user.nobody");
    EXPECT_FALSE (history->canUndo());

    // The load brings back rhythm 0.4 from the file and takes exactly one undo entry.
    preset->loadUserPreset ("user.f");
    EXPECT_TRUE (preset->isUserPreset());
    EXPECT_EQ (label.getText(), "Fog");
    EXPECT_NEAR (ParameterValues::realValue (*processor, ParameterIds::rhythm), 0.4f, 1e-6);
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), 1u);
    EXPECT_EQ (browser.currentUserPresetId, "user.f");

    preset->loadUserPresetWithConfirm ("user.f");
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), 1u) << "the current one, unchanged";

    // Still listed, but without its parameters it does not load.
    ASSERT_TRUE (broken.replaceWithText ("<Mivo1Preset id=\"user.g\" name=\"Gone Bad\"/>"));
    ASSERT_EQ (scanUserPresets().size(), 2u);
    // The failed load leaves the undo stack, the current id and the label as they were, and must
    // not leave the history's tracking suppressed.
    preset->loadUserPreset ("user.g");
    EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), 1u);
    EXPECT_FALSE (EditorTestAccess::isTrackingSuppressed (*history));
    EXPECT_EQ (preset->getUserPresetId(), "user.f");
    EXPECT_EQ (label.getText(), "Fog");
}

TEST_F (CurrentPresetTest, SteppingPassesOverUserPresetsWhoseFilesCannotBeLoaded)
{
    saveUserPreset ("user.a", "A");
    // user.b is rewritten without its values straight after saving, so it is listed but cannot
    // load.
    ASSERT_TRUE (saveUserPreset ("user.b", "B").replaceWithText ("<Mivo1Preset id=\"user.b\" name=\"B\"/>"));
    saveUserPreset ("user.c", "C");
    ASSERT_EQ (scanUserPresets().size(), 3u) << "the one without values is still listed";
    juce::StringArray reasons;
    // Collects every failure reason the controller reports; stepping is expected to report none.
    preset->onUserPresetLoadFailed = [&] (const juce::String& reason) { reasons.add (reason); };

    const auto where = [this]
    { return preset->isUserPreset() ? preset->getUserPresetName() : juce::String (history->getCurrentFactoryIndex()); };

    struct Case
    {
        int step;
        const char* after;
    };

    preset->selectFactoryPreset (24);
    // From 24: +1 reaches A, +1 skips B to reach C, +1 wraps to 0, then -1 goes back to C and -1
    // past B to A.
    for (const auto& c : { Case{ 1, "A" }, Case{ 1, "C" }, Case{ 1, "0" }, Case{ -1, "C" }, Case{ -1, "A" } })
    {
        preset->stepPreset (c.step);
        EXPECT_EQ (where(), c.after) << "step " << c.step;
    }

    EXPECT_TRUE (reasons.isEmpty()) << "a step passes over it without a word";
    EXPECT_FALSE (modal.isVisible());

    // With no loadable user preset at all, the ring is the factory presets'.
    for (const auto& entry : scanUserPresets())
        if (entry.id != "user.b")
            entry.file.deleteFile();

    // Only the unloadable user.b remains, so from 24 +1 wraps straight to 0 and from 0 -1 goes to
    // 24.
    preset->selectFactoryPreset (24);
    preset->stepPreset (1);
    EXPECT_EQ (where(), "0");
    preset->stepPreset (-1);
    EXPECT_EQ (where(), "24");
}

TEST_F (CurrentPresetTest, ChoosingAUserPresetThatCannotBeLoadedSaysWhyAndChangesNothing)
{
    saveUserPreset ("user.f", "Fog");
    const auto rain = saveUserPreset ("user.r", "Rain");
    preset->loadUserPreset ("user.f");
    // The list is read while Rain is intact, so each breakage below happens after the list was
    // read.
    preset->refreshPresetList();
    ASSERT_EQ (browser.userPresets.size(), 2u);
    // The undo count after loading Fog; no failed load may change it.
    const auto steps = EditorTestAccess::getUndoStack (*history).size();

    struct Case
    {
        const char* what;
        std::function<bool()> breakIt;
        const char* reason;
    };

    // Each case breaks Rain one way and gives the exact reason text the user sees: no values,
    // unreadable XML, or a file no longer in the folder.
    const Case cases[] = {
        { "no values", [&] { return rain.replaceWithText ("<Mivo1Preset id=\"user.r\" name=\"Rain\"/>"); },
          "The file of \"Rain\" holds no preset values." },
        { "broken XML since the list was read",
          [&] { return rain.replaceWithText ("<Mivo1Preset id=\"user.r\" name=\"Rain\"><Params><P id="); },
          "The file of \"Rain\" is damaged and cannot be read." },
        { "removed since the list was read", [&] { return rain.deleteFile(); },
          "The file of \"Rain\" is no longer in the preset folder." },
    };

    for (const auto& c : cases)
    {
        juce::StringArray reasons;
        preset->onUserPresetLoadFailed = [&] (const juce::String& reason) { reasons.add (reason); };
        ASSERT_TRUE (c.breakIt()) << c.what;

        // Both entry points report the failure, so each case expects the same reason twice.
        preset->loadUserPreset ("user.r");
        preset->loadUserPresetWithConfirm ("user.r");

        EXPECT_EQ (reasons, juce::StringArray ({ c.reason, c.reason })) << c.what;
        EXPECT_EQ (preset->getUserPresetId(), "user.f") << c.what;
        EXPECT_EQ (label.getText(), "Fog") << c.what;
        EXPECT_EQ (EditorTestAccess::getUndoStack (*history).size(), steps) << c.what;
        EXPECT_FALSE (EditorTestAccess::isTrackingSuppressed (*history)) << c.what;
    }

    juce::StringArray reasons;
    preset->onUserPresetLoadFailed = [&] (const juce::String& reason) { reasons.add (reason); };
    preset->loadUserPreset ("user.nobody");
    EXPECT_TRUE (reasons.isEmpty()) << "an id no list knows is no choice the user made";
}
