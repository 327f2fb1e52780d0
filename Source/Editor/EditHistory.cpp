#include "Editor/EditHistory.h"

#include "Controls/DelayedCall.h"
#include "Processor/FactoryPresets.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float valueTolerance = 1.0e-5f;
constexpr size_t seedValueIndex = 9;

// The plain value a parameter stands for, as the parameter itself reports it.
float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}
}

EditHistory::EditHistory (Mivo1AudioProcessor& processorToUse, PresetIdentity& identityToUse)
    : processor (processorToUse)
    , identity (identityToUse)
{
}

void EditHistory::call (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

int EditHistory::getCurrentFactoryIndex() const
{
    if (auto* preset = processor.getParameterTree().getParameter (ParameterIds::preset))
        return (int) std::nearbyint ((double) preset->getValue() * (numFactoryPresets - 1));

    return 0;
}

EditSnapshot EditHistory::captureSnapshot() const
{
    EditSnapshot snapshot;
    auto& tree = processor.getParameterTree();

    for (size_t i = 0; i < snapshot.values.size(); ++i)
        if (auto* parameter = tree.getParameter (ParameterIds::presetParameters[i]))
            snapshot.values[i] = plainValueOf (*parameter);

    snapshot.aboveMask = processor.getAboveGridMask();
    snapshot.belowMask = processor.getBelowGridMask();
    snapshot.direction = processor.getGridDirection();
    snapshot.scale = processor.getScaleIndex();
    snapshot.seed = processor.getSeed();
    snapshot.presetIndex = getCurrentFactoryIndex();

    snapshot.isUserPreset = identity.isUserPreset;
    snapshot.hasBaseline = identity.hasBaseline;
    snapshot.userPresetId = identity.userPresetId;
    snapshot.userPresetName = identity.userPresetName;

    if (identity.hasBaseline)
        snapshot.baseline = identity.savedBaseline;

    return snapshot;
}

void EditHistory::noteUserEdit()
{
    if (suppressTracking.load())
        return;

    editPending = true;
    call (onEditStateChanged);
    scheduleEditCommit();
}

void EditHistory::scheduleEditCommit()
{
    if (suppressTracking.load())
        return;

    callAfterDelayUntilShutdown (commitDelayMs,
                                 [weak = juce::WeakReference<EditHistory> (this)]
                                 {
                                     if (auto* history = weak.get())
                                         history->commitWhenMouseReleased();
                                 });
}

void EditHistory::commitWhenMouseReleased()
{
    if (isMouseButtonDown())
        scheduleEditCommit();
    else
        commitPendingEdit();
}

void EditHistory::commitPendingEdit()
{
    if (suppressTracking.load() || ! editPending.exchange (false))
        return;

    const auto current = captureSnapshot();

    if (snapshotsEqual (current, lastSnapshot))
        return;

    recordStep (lastSnapshot);
    lastSnapshot = current;

    call (onHistoryChanged);
    call (onEditStateChanged);
}

void EditHistory::recordStep (const EditSnapshot& before)
{
    if (undoStack.size() >= (size_t) maxSteps)
        undoStack.erase (undoStack.begin());

    undoStack.push_back (before);
    redoStack.clear();
}

void EditHistory::beginOneStepChange()
{
    commitPendingEdit();
    suppressTracking = true;
}

void EditHistory::pushUndoSnapshot (bool record)
{
    const auto current = captureSnapshot();

    if (record && ! snapshotsEqual (current, lastSnapshot))
        recordStep (lastSnapshot);

    lastSnapshot = current;
    editPending = false;
    suppressTracking = false;

    call (onHistoryChanged);
    call (onEditStateChanged);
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
    commitPendingEdit();

    if (from.empty())
        return;

    to.push_back (captureSnapshot());
    const auto target = from.back();
    from.pop_back();
    applySnapshot (target);
}

void EditHistory::applySnapshot (const EditSnapshot& s)
{
    suppressTracking = true;

    // Loads that factory preset at once; every step below overrides what the load set.
    if (s.presetIndex != getCurrentFactoryIndex())
        setParameterValue (ParameterIds::preset, (float) s.presetIndex);

    auto& tree = processor.getParameterTree();

    for (size_t i = 0; i < s.values.size(); ++i)
    {
        const juce::String id (ParameterIds::presetParameters[i]);
        auto* parameter = tree.getParameter (id);

        if (i != seedValueIndex && parameter != nullptr &&
            std::abs (plainValueOf (*parameter) - s.values[i]) > valueTolerance)
            setParameterValue (id, s.values[i]);
    }

    processor.setSeed (s.seed);

    if (processor.getScaleIndex() != s.scale)
        processor.setScaleIndex (s.scale);

    if (processor.getAboveGridMask() != s.aboveMask)
        processor.setAboveGridMask (s.aboveMask);

    if (processor.getBelowGridMask() != s.belowMask)
        processor.setBelowGridMask (s.belowMask);

    if (processor.getGridDirection() != s.direction)
    {
        processor.setGridDirection (s.direction);
        call (onDirectionApplied);
    }

    identity.isUserPreset = s.isUserPreset;
    identity.userPresetId = s.userPresetId;
    identity.userPresetName = s.userPresetName;

    if (s.isUserPreset)
        processor.setUserPresetIdentity (s.userPresetId, s.userPresetName);
    else
        processor.setUserPresetIdentity ({}, {});

    identity.hasBaseline = s.hasBaseline;

    if (s.hasBaseline)
        static_cast<EditSnapshotNumbers&> (identity.savedBaseline) = s.baseline;

    lastSnapshot = captureSnapshot();
    editPending = false;
    suppressTracking = false;

    call (onHistoryChanged);
    call (onSnapshotApplied);
    call (onEditStateChanged);
}

void EditHistory::setParameterValue (const juce::String& parameterId, float value)
{
    processor.setParameterValue (parameterId, value);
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
    if (! suppressTracking.load() && ! editPending.load())
        lastSnapshot = captureSnapshot();
}

template <typename Change>
void EditHistory::changeStoredSnapshotsOf (const juce::String& id, Change change)
{
    const auto changeIfOf = [&] (EditSnapshot& snapshot)
    {
        if (snapshot.isUserPreset && snapshot.userPresetId == id)
            change (snapshot);
    };

    for (auto* stack : { &undoStack, &redoStack })
        std::for_each (stack->begin(), stack->end(), changeIfOf);

    changeIfOf (lastSnapshot);
}

void EditHistory::renameStoredPreset (const juce::String& id, const juce::String& name)
{
    changeStoredSnapshotsOf (id, [&name] (EditSnapshot& snapshot) { snapshot.userPresetName = name; });
}

void EditHistory::replaceStoredBaseline (const juce::String& id, const EditSnapshotNumbers& baseline)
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
    if (! suppressTracking.load())
        presetChangedExternally = true;

    presetParamChanged = true;
}
