/*
 * Undo and redo over whole snapshots of the patch and the current preset's identity. A user edit
 * sets editPending and arms a delayed commit that keeps waiting while a mouse button is held; the
 * commit compares a fresh snapshot with lastSnapshot and stores the old one as a step only when
 * playAlike finds them different. Changes made in one step are bracketed by beginOneStepChange and
 * pushUndoSnapshot. Undo and redo move snapshots between the two stacks, and applySnapshot writes
 * patch and identity back. While suppressTracking is set, edit notices and commits are ignored.
 */
#include "Editor/EditHistory.h"

#include "Controls/DelayedCall.h"
#include "Editor/OptionalHook.h"

#include <algorithm>

EditHistory::EditHistory (PatchView& patchToUse, const PatchModelView& patchModelToUse, PresetIdentity& identityToUse)
    : patch (patchToUse)
    , patchModel (patchModelToUse)
    , identity (identityToUse)
{
}

int EditHistory::getCurrentFactoryIndex() const
{
    return patch.getCurrentProgram();
}

EditSnapshot EditHistory::captureSnapshot() const
{
    EditSnapshot snapshot;
    static_cast<PatchState&> (snapshot) = patch.capturePatch();
    // Id and name are stored only while a user preset is current; a factory-preset snapshot keeps
    // both empty.
    snapshot.userPresetId = identity.isUserPreset ? identity.userPresetId : juce::String();
    snapshot.userPresetName = identity.isUserPreset ? identity.userPresetName : juce::String();
    snapshot.hasBaseline = identity.hasBaseline;

    if (identity.hasBaseline)
        snapshot.baseline = identity.savedBaseline;

    return snapshot;
}

void EditHistory::noteUserEdit()
{
    // Set during a one-step change or applySnapshot, so their own parameter changes are not taken
    // as a user edit.
    if (suppressTracking.load())
        return;

    editPending = true;
    callIfSet (onEditStateChanged);
    // Each notice arms another callback, so several may be outstanding; the exchange in
    // commitPendingEdit lets only one of them commit.
    scheduleEditCommit();
}

void EditHistory::scheduleEditCommit()
{
    if (suppressTracking.load())
        return;

    // The weak reference turns the callback into a no-op if the history is destroyed before the
    // delay ends.
    callAfterDelayUntilShutdown (commitDelayMs,
                                 [weak = juce::WeakReference<EditHistory> (this)]
                                 {
                                     if (auto* history = weak.get())
                                         history->commitWhenMouseReleased();
                                 });
}

void EditHistory::commitWhenMouseReleased()
{
    // Re-arms instead of committing, so a drag held for seconds still becomes one step after the
    // button is released.
    if (isMouseButtonDown())
        scheduleEditCommit();
    else
        commitPendingEdit();
}

void EditHistory::commitPendingEdit()
{
    // The exchange both tests and clears the flag, so duplicate callbacks commit at most once.
    if (suppressTracking.load() || ! editPending.exchange (false))
        return;

    const auto current = captureSnapshot();

    // An edit that ends where it began records nothing; the flag is already cleared, so the edit
    // is simply dropped.
    if (playAlike (current, lastSnapshot))
        return;

    // The stored step is the state before the edit, which undo returns to.
    recordStep (lastSnapshot);
    lastSnapshot = current;

    callIfSet (onHistoryChanged);
    callIfSet (onEditStateChanged);
}

void EditHistory::recordStep (const EditSnapshot& before)
{
    // Keeps at most maxSteps: with 50 stored, the 51st push drops the oldest.
    if (undoStack.size() >= (size_t) maxSteps)
        undoStack.erase (undoStack.begin());

    undoStack.push_back (before);
    // A new step discards the redo branch.
    redoStack.clear();
}

void EditHistory::beginOneStepChange()
{
    // The commit comes first so an edit made just before keeps its own undo step instead of
    // merging into this change.
    commitPendingEdit();
    suppressTracking = true;
}

void EditHistory::pushUndoSnapshot (bool record)
{
    const auto current = captureSnapshot();

    // With record false, the change only becomes the new reference, with no undo step.
    if (record && ! playAlike (current, lastSnapshot))
        recordStep (lastSnapshot);

    lastSnapshot = current;
    editPending = false;
    suppressTracking = false;

    callIfSet (onHistoryChanged);
    callIfSet (onEditStateChanged);
}

void EditHistory::undo()
{
    stepBetween (undoStack, redoStack);
}

void EditHistory::redo()
{
    stepBetween (redoStack, undoStack);
}

void EditHistory::stepBetween (std::vector<EditSnapshot>& from, std::vector<EditSnapshot>& to)
{
    // An edit still pending is committed first, so undo right after a drag undoes that drag.
    commitPendingEdit();

    if (from.empty())
        return;

    // The current state goes onto the other stack first, so the opposite operation can come back
    // to it.
    to.push_back (captureSnapshot());
    const auto target = from.back();
    from.pop_back();
    applySnapshot (target);
}

void EditHistory::applySnapshot (const EditSnapshot& s)
{
    suppressTracking = true;
    // The direction is compared before and after, so onDirectionApplied fires only on a flip.
    const auto directionBefore = patchModel.getGridDirection();
    patch.applyPatch (s);

    if (patchModel.getGridDirection() != directionBefore)
        callIfSet (onDirectionApplied);

    identity.isUserPreset = s.isUserPreset();
    identity.userPresetId = s.userPresetId;
    identity.userPresetName = s.userPresetName;
    identity.hasBaseline = s.hasBaseline;

    // Without a stored baseline the identity keeps its old savedBaseline, now with hasBaseline
    // false.
    if (s.hasBaseline)
        static_cast<PatchState&> (identity.savedBaseline) = s.baseline;

    // The reference is captured from the patch after applying, not copied from s.
    lastSnapshot = captureSnapshot();
    editPending = false;
    suppressTracking = false;

    callIfSet (onHistoryChanged);
    callIfSet (onSnapshotApplied);
    callIfSet (onEditStateChanged);
}

void EditHistory::setParameterValue (const juce::String& parameterId, float value)
{
    patch.setParameterValue (parameterId, value);
}

void EditHistory::forgetAll()
{
    undoStack.clear();
    redoStack.clear();
    editPending = false;
    presetParamChanged = false;
    suppressTracking = false;
    presetChangedExternally = false;
    lastSnapshot = captureSnapshot();
}

void EditHistory::followExternalChange()
{
    // While an edit is pending the old reference is kept, so the coming commit still records that
    // edit as a step.
    if (! suppressTracking.load() && ! editPending.load())
        lastSnapshot = captureSnapshot();
}

template <typename Change>
void EditHistory::changeStoredSnapshotsOf (const juce::String& id, Change change)
{
    const auto changeIfOf = [&] (EditSnapshot& snapshot)
    {
        if (snapshot.isUserPreset() && snapshot.userPresetId == id)
            change (snapshot);
    };

    for (auto* stack : { &undoStack, &redoStack })
        std::for_each (stack->begin(), stack->end(), changeIfOf);

    // lastSnapshot changes too, so the next committed step also carries the new name or baseline.
    changeIfOf (lastSnapshot);
}

void EditHistory::renameStoredPreset (const juce::String& id, const juce::String& name)
{
    changeStoredSnapshotsOf (id, [&name] (EditSnapshot& snapshot) { snapshot.userPresetName = name; });
}

void EditHistory::replaceStoredBaseline (const juce::String& id, const PatchState& baseline)
{
    changeStoredSnapshotsOf (id,
                             [&baseline] (EditSnapshot& snapshot)
                             {
                                 snapshot.baseline = baseline;
                                 snapshot.hasBaseline = true;
                             });
}

void EditHistory::markPresetParameterChanged() noexcept
{
    // Only atomics are touched here, so it can run on any thread; a change made while tracking is
    // suppressed is not counted as external.
    if (! suppressTracking.load())
        presetChangedExternally = true;

    presetParamChanged = true;
}
