#pragma once

#include "Editor/EditSnapshot.h"
#include "Processor/Views/PatchModelView.h"
#include "Processor/Views/PatchView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

/** Undo and redo over whole snapshots of the editable state. A continuous edit (a drag, a stroke) is noted as
    pending and committed as one step once no mouse button is held; changes made by the host only move the
    reference state. Message thread only, except markPresetParameterChanged. */
class EditHistory
{
public:
    static constexpr int maxSteps = 50;
    static constexpr int commitDelayMs = 300;

    /** Captures and applies the patch through patch; patchModel tells when a step flips the direction. */
    EditHistory (PatchView& patch, const PatchModelView& patchModel, PresetIdentity& identity);

    /** The stacks changed: the undo and redo buttons follow them. */
    std::function<void()> onHistoryChanged;
    /** An edit was noted or committed: the preset label's edited mark may change. */
    std::function<void()> onEditStateChanged;
    /** applySnapshot changed the active map's direction. */
    std::function<void()> onDirectionApplied;
    /** applySnapshot put a stored state back: the editor refreshes everything that shows it. */
    std::function<void()> onSnapshotApplied;
    /** Whether a mouse button is held on the main mouse source; replaceable for tests. */
    std::function<bool()> isMouseButtonDown = []
    { return juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown(); };

    EditSnapshot captureSnapshot() const;
    void applySnapshot (const EditSnapshot& snapshot);

    /** A control reports a user edit, before its value changes. */
    void noteUserEdit();
    /** Arms one commit callback after the delay; it waits on while a mouse button is held. */
    void scheduleEditCommit();
    void commitPendingEdit();
    /** Ends a change made in one step: records it when asked and the state changed, and takes it as the reference. */
    void pushUndoSnapshot (bool record);
    /** Starts a change made in one step: a pending edit becomes its own step first, then edit notices are ignored
        until pushUndoSnapshot or applySnapshot. */
    void beginOneStepChange();

    void undo();
    void redo();

    /** A state restored by the host: no history, no pending edit, and the current state as the new reference. */
    void forgetAll();
    /** Takes a change made outside the editor as the reference, unless an edit or an editor change is under way. */
    void followExternalChange();

    /** A user preset's file changed: the stored steps of that preset take its new name or its newly saved state as
        their baseline, so that undo and redo show the preset as its file now holds it. */
    void renameStoredPreset (const juce::String& id, const juce::String& name);
    void replaceStoredBaseline (const juce::String& id, const PatchState& baseline);

    /** The "preset" parameter changed; safe on any thread. */
    void markPresetParameterChanged() noexcept;
    bool takePresetParameterChanged() noexcept { return presetParamChanged.exchange (false); }
    bool takePresetChangedExternally() noexcept { return presetChangedExternally.exchange (false); }

    bool isEditPending() const noexcept { return editPending.load(); }

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }

    /** The "preset" parameter as a factory index (not clamped); 0 without the parameter. */
    int getCurrentFactoryIndex() const;
    /** Sets one parameter from a plain value, as one gesture when it is automatable. */
    void setParameterValue (const juce::String& parameterId, float value);

private:
    // Tests read the inner state through this (tests/unit/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    void commitWhenMouseReleased();
    void recordStep (const EditSnapshot& before);
    // Undo and redo alike: the state now goes onto one stack and the step on top of the other is put back.
    void stepBetween (std::vector<EditSnapshot>& from, std::vector<EditSnapshot>& to);
    template <typename Change>
    void changeStoredSnapshotsOf (const juce::String& id, Change change);

    PatchView& patch;
    const PatchModelView& patchModel;
    PresetIdentity& identity;
    std::vector<EditSnapshot> undoStack, redoStack;
    EditSnapshot lastSnapshot;
    std::atomic<bool> presetParamChanged{ false };
    std::atomic<bool> editPending{ false };
    std::atomic<bool> suppressTracking{ false };
    std::atomic<bool> presetChangedExternally{ false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditHistory)
    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
