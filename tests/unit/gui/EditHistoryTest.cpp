/*
 * Exercises the undo history that sits between the editor and the processor's patch. The history
 * captures snapshots of parameter values, patch-model state and the preset identity. A user edit
 * is first noted and then committed, and it becomes one undo step only when the new snapshot plays
 * differently from the reference the history holds. The fixture wires the history to a real
 * processor and a local identity, and it counts change notices. It also stubs the mouse-button
 * query, so a test can hold back the delayed commit or release it. Private stacks and flags are
 * read through EditorTestAccess.
 */
#include "Editor/EditHistory.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include "EditorTestAccess.h"
#include "MessageLoop.h"
#include "ParameterValues.h"

#include <gtest/gtest.h>

using ParameterValues::realValue;
using ParameterValues::setRealValue;

namespace
{
struct EditHistoryTest : ::testing::Test
{
    // Both hooks are set before forgetAll. forgetAll then takes the processor's starting state as
    // the reference, so the first edit in each test is compared against it.
    EditHistoryTest()
    {
        history.onHistoryChanged = [this] { ++historyChanges; };
        history.isMouseButtonDown = [this] { return mouseHeld; };
        history.forgetAll();
    }

    // One user edit of the density, committed at once.
    void editDensity (float value)
    {
        // Notes the edit before the change and commits it after, the order the editor keeps. A
        // commit without an earlier note records nothing.
        history.noteUserEdit();
        setRealValue (processor, ParameterIds::density, value);
        history.commitPendingEdit();
    }

    Mivo1AudioProcessor processor;
    PresetIdentity identity;
    // Declared after the processor and identity it is built from, so both exist first. Tests
    // change the identity after construction and the history's captures read those changes, so the
    // identity has to outlive the history.
    EditHistory history{ processor.getPatchControl(), processor.getPatchModel(), identity };
    int historyChanges = 0;
    bool mouseHeld = false;
};
}

TEST (EditSnapshot, EqualityIgnoresIdentitiesBaselinesAndTheSeedsValueEntry)
{
    struct Case
    {
        const char* what;
        std::function<void (EditSnapshot&)> change;
        bool equal;
    };

    // Values are compared with a tolerance of 1e-5, so 0.5 plus 0.000009 still matches while 0.5
    // plus 0.00002 does not. Entry 9 mirrors the seed as a float, as the capture test shows with
    // 4242, and is skipped; the seed field itself still counts. Identity and baseline never count.
    // A NaN compares unequal to every value, so it makes the states differ.
    const Case cases[] = {
        { "density within 1e-5", [] (EditSnapshot& s) { s.values[2] += 0.000009f; }, true },
        { "density beyond 1e-5", [] (EditSnapshot& s) { s.values[2] += 0.00002f; }, false },
        { "the seed's value entry", [] (EditSnapshot& s) { s.values[9] += 5.0f; }, true },
        { "the seed", [] (EditSnapshot& s) { s.seed += 1; }, false },
        { "above map", [] (EditSnapshot& s) { s.aboveMask |= 2; }, false },
        { "below map", [] (EditSnapshot& s) { s.belowMask |= 2; }, false },
        { "direction", [] (EditSnapshot& s) { s.direction = 1; }, false },
        { "scale", [] (EditSnapshot& s) { s.scale = 3; }, false },
        { "preset index", [] (EditSnapshot& s) { s.presetIndex = 4; }, false },
        { "identity", [] (EditSnapshot& s) { s.userPresetId = "x", s.userPresetName = "X"; }, true },
        { "baseline", [] (EditSnapshot& s) { s.hasBaseline = true, s.baseline.seed = 77; }, true },
        { "not a number", [] (EditSnapshot& s) { s.values[0] = std::numeric_limits<float>::quiet_NaN(); }, false },
    };

    // Each case changes its own copy of this base, so one case cannot leak into the next.
    EditSnapshot base;
    base.values[2] = 0.5f;

    for (const auto& c : cases)
    {
        auto changed = base;
        c.change (changed);
        EXPECT_EQ (playAlike (base, changed), c.equal) << c.what;
    }
}

TEST_F (EditHistoryTest, CaptureReadsPlainValuesProcessorStateAndIdentity)
{
    setRealValue (processor, ParameterIds::decay, 1.25f);
    setRealValue (processor, ParameterIds::oscillator, 2.0f);
    processor.getPatchModel().setSeed (4242);
    processor.getPatchModel().setBelowGridMask (0b1011);
    processor.getPatchModel().setGridDirection (1);
    processor.getPatchModel().setScaleIndex (5);
    identity.isUserPreset = true;
    identity.userPresetId = "user.a";
    identity.userPresetName = "A";
    identity.hasBaseline = true;
    identity.savedBaseline.seed = 99;

    // Entries follow the parameter order: 7 holds decay, 5 the oscillator and 9 the seed as a
    // float. Only the below mask was set, so the above mask is left unchecked, and the preset
    // index stays 0 because no preset was loaded.
    const auto s = history.captureSnapshot();
    EXPECT_FLOAT_EQ (s.values[7], 1.25f);
    EXPECT_FLOAT_EQ (s.values[5], 2.0f);
    EXPECT_FLOAT_EQ (s.values[9], 4242.0f);
    EXPECT_EQ (s.seed, 4242);
    EXPECT_EQ (s.belowMask, PadMask (0b1011));
    EXPECT_EQ (s.direction, 1);
    EXPECT_EQ (s.scale, 5);
    EXPECT_EQ (s.presetIndex, 0);
    EXPECT_TRUE (s.isUserPreset());
    EXPECT_EQ (s.userPresetId, "user.a");
    EXPECT_EQ (s.baseline.seed, 99);
}

TEST_F (EditHistoryTest, APendingEditBecomesOneStepOnlyWhenTheStateChanged)
{
    // Serves as the starting seed, so the later seeds differ from it by one and by two.
    const auto before = history.captureSnapshot();

    // A note followed by a commit with no change consumes the note but pushes no step and sends no
    // change notice.
    history.noteUserEdit();
    history.commitPendingEdit();
    EXPECT_FALSE (history.isEditPending()) << "an edit that changed nothing is consumed";
    EXPECT_FALSE (history.canUndo());

    // The seed alone is a step, although its value entry is never compared.
    history.noteUserEdit();
    processor.getPatchModel().setSeed (before.seed + 1);
    history.commitPendingEdit();
    // The undo entry holds the state from before the step, while the reference moves to the state
    // after it. One step gives exactly one change notice.
    ASSERT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).back().seed, before.seed);
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (history).seed, before.seed + 1);
    EXPECT_EQ (historyChanges, 1);

    // Without a notice nothing is committed.
    processor.getPatchModel().setSeed (before.seed + 2);
    history.commitPendingEdit();
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);
}

TEST_F (EditHistoryTest, TheFiftyFirstStepDropsTheOldest)
{
    // Fifty-one distinct density steps, from 0.01 up to 0.51, against a stack limit of 50.
    for (int step = 1; step <= 51; ++step)
        editDensity ((float) step / 100.0f);

    // The front is the oldest entry left: the state step 2 started from, density 0.01.
    ASSERT_EQ (EditorTestAccess::getUndoStack (history).size(), 50u);
    EXPECT_NEAR (EditorTestAccess::getUndoStack (history).front().values[2], 0.01f, 1e-6)
        << "the state before step 1 is gone";

    // Undoing all fifty steps ends at the density after step 1, not at the starting value, and
    // moves every step onto the redo stack.
    for (int i = 0; i < 50; ++i)
        history.undo();

    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (EditorTestAccess::getRedoStack (history).size(), 50u);
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.01f, 1e-6);
}

TEST_F (EditHistoryTest, UndoAndRedoMoveBetweenTheStatesAndANewStepClearsRedo)
{
    // Two steps, to 0.2 and then 0.3. Undo and redo walk between the start, 0.2 and 0.3, and after
    // two undos both steps sit on the redo stack.
    const auto start = realValue (processor, ParameterIds::density);
    editDensity (0.2f);
    editDensity (0.3f);

    history.undo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.2f, 1e-6);
    history.redo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.3f, 1e-6);
    history.undo();
    history.undo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), start, 1e-6);
    EXPECT_EQ (EditorTestAccess::getRedoStack (history).size(), 2u);

    // A new step taken from the start clears redo and becomes the only undo entry.
    editDensity (0.9f);
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);

    // Undo and redo on empty stacks do nothing.
    history.redo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.9f, 1e-6);
}

TEST_F (EditHistoryTest, UndoCommitsAPendingEditFirstAndThenUndoesIt)
{
    editDensity (0.2f);
    // A change to 0.7 that is noted but not committed. Undo first commits it as its own step and
    // then undoes that step back to 0.2, so only the 0.2 step is left on the stack.
    history.noteUserEdit();
    setRealValue (processor, ParameterIds::density, 0.7f);

    history.undo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.2f, 1e-6);
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);
    EXPECT_FALSE (history.isEditPending());
}

TEST_F (EditHistoryTest, ApplyingASnapshotPutsBackMapsScaleDirectionSeedIdentityAndBaseline)
{
    // The identity and the patch model both name the user preset. forgetAll takes this as the
    // reference that undo must bring back.
    identity.isUserPreset = true;
    identity.userPresetId = "user.a";
    identity.userPresetName = "Warm";
    identity.hasBaseline = true;
    identity.savedBaseline.seed = 11;
    processor.getPatchModel().setUserPresetIdentity ("user.a", "Warm");
    int directionCalls = 0, appliedCalls = 0;
    history.onDirectionApplied = [&] { ++directionCalls; };
    history.onSnapshotApplied = [&] { ++appliedCalls; };
    history.forgetAll();

    // Every change between beginOneStepChange and pushUndoSnapshot, clearing the identity
    // included, becomes a single step; true asks for that step to be recorded.
    history.beginOneStepChange();
    processor.getPatchModel().setAboveGridMask (0b111);
    processor.getPatchModel().setBelowGridMask (0b10001);
    processor.getPatchModel().setGridDirection (1);
    processor.getPatchModel().setScaleIndex (2);
    processor.getPatchModel().setSeed (31337);
    setRealValue (processor, ParameterIds::cutoff, 0.25f);
    identity = {};
    processor.getPatchModel().setUserPresetIdentity ({}, {});
    history.pushUndoSnapshot (true);
    ASSERT_TRUE (history.canUndo());

    // Undo restores the whole reference snapshot. The above mask at that point was rootPad, its
    // starting value, and direction and scale were 0. Each callback fires once, and tracking
    // resumes afterwards.
    history.undo();
    juce::String id, name;
    EXPECT_TRUE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (id, "user.a");
    EXPECT_EQ (name, "Warm");
    EXPECT_TRUE (identity.isUserPreset && identity.hasBaseline);
    EXPECT_EQ (identity.userPresetName, "Warm");
    EXPECT_EQ (identity.savedBaseline.seed, 11);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad);
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 0);
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 0);
    EXPECT_EQ (directionCalls, 1);
    EXPECT_EQ (appliedCalls, 1);
    EXPECT_FALSE (EditorTestAccess::isTrackingSuppressed (history));

    // Redo applies the pushed state again, including the cleared identity in both the processor
    // and the local identity.
    history.redo();
    EXPECT_FALSE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_FALSE (identity.isUserPreset);
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMask (0b10001));
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 2);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 31337);
    EXPECT_NEAR (realValue (processor, ParameterIds::cutoff), 0.25f, 1e-6);
}

TEST_F (EditHistoryTest, AnEditorChangeIgnoresEditNoticesUntilItsStepIsPushed)
{
    // One committed step, plus a pending change to 0.4.
    editDensity (0.2f);
    history.noteUserEdit();
    setRealValue (processor, ParameterIds::density, 0.4f);

    // Opening an editor change first commits the pending edit, so the edit is never merged into
    // the editor's own step.
    history.beginOneStepChange();
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 2u) << "the pending edit became its own step first";

    // While the change is open, edit notes are dropped, and a preset parameter change counts as
    // the editor's own rather than an external one.
    history.noteUserEdit();
    EXPECT_FALSE (history.isEditPending());
    history.markPresetParameterChanged();
    EXPECT_TRUE (history.takePresetParameterChanged());
    EXPECT_FALSE (history.takePresetChangedExternally()) << "the editor itself moved the preset";

    processor.getPatchModel().setSeed (777);
    // followExternalChange is held off as well, so the new seed is not yet taken as the reference.
    history.followExternalChange();
    EXPECT_NE (EditorTestAccess::getLastSnapshot (history).seed, 777) << "the reference waits for the push";

    // false records no undo entry, but the current state, seed 777, still becomes the reference
    // and the change ends.
    history.pushUndoSnapshot (false);
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 2u) << "pushed without recording";
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (history).seed, 777);
    EXPECT_FALSE (EditorTestAccess::isTrackingSuppressed (history));

    // Once tracking has resumed, the same mark counts as an external preset change.
    history.markPresetParameterChanged();
    EXPECT_TRUE (history.takePresetChangedExternally());
}

TEST_F (EditHistoryTest, HostChangesMoveTheReferenceWithoutAStep)
{
    // A host-side change followed with followExternalChange moves the reference without a step.
    // The next user edit therefore undoes to 0.8, not to the original start.
    setRealValue (processor, ParameterIds::density, 0.8f);
    history.followExternalChange();
    EXPECT_FALSE (history.canUndo());

    editDensity (0.1f);
    history.undo();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.8f, 1e-6) << "undo goes back to the host's value";
}

TEST_F (EditHistoryTest, TheDelayedCommitWaitsForTheMouseAndOutlivesNoHistory)
{
    // With the stubbed button held, every firing of the commit timer leaves the edit pending.
    // After the release, a later firing commits it.
    mouseHeld = true;
    history.noteUserEdit();
    setRealValue (processor, ParameterIds::density, 0.33f);
    pumpMessagesFor (EditHistory::commitDelayMs * 2);
    EXPECT_TRUE (history.isEditPending()) << "held buttons keep the edit pending";
    EXPECT_FALSE (history.canUndo());

    mouseHeld = false;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! history.isEditPending(); }));
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);

    // A history destroyed while its commit is armed is left alone by the callback.
    {
        // This second history arms its delayed commit and is destroyed at once. Pumping past the
        // delay must leave the destroyed history alone.
        PresetIdentity otherIdentity;
        EditHistory shortLived (processor.getPatchControl(), processor.getPatchModel(), otherIdentity);
        shortLived.noteUserEdit();
    }
    pumpMessagesFor (EditHistory::commitDelayMs * 2);
}

TEST_F (EditHistoryTest, ForgettingDropsStacksAndFlagsAndTakesTheStateAsReference)
{
    // Builds up each kind of state forgetAll must clear: a redo entry, a pending edit, the
    // preset-changed flag and a seed the reference has not seen yet.
    editDensity (0.2f);
    history.undo();
    history.noteUserEdit();
    history.markPresetParameterChanged();
    processor.getPatchModel().setSeed (5150);

    history.forgetAll();
    EXPECT_FALSE (history.canUndo() || history.canRedo());
    EXPECT_FALSE (history.isEditPending() || EditorTestAccess::wasPresetParameterChanged (history) ||
                  EditorTestAccess::wasPresetChangedExternally (history));
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (history).seed, 5150);
}
