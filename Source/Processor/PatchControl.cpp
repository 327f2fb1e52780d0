#include "Processor/PatchControl.h"

#include "Platform/Platform.h"
#include "Processor/FactoryPresets.h"
#include "Processor/StateFormat.h"

#include <cmath>

namespace
{
constexpr int maxStateSize = 1048576;

using Kind = PatchChanges::Change::Kind;

// Where each preset parameter stands among all parameters.
constexpr auto presetParameterPlaces = []
{
    std::array<int, ParameterIds::numPresetParameters> places{};

    for (size_t k = 0; k < places.size(); ++k)
        places[k] = ParameterIds::indexOf (ParameterIds::presetParameters[k]);

    return places;
}();

// Whether this thread is inside a host's call that replaces the patch: a program or a saved state.
thread_local bool insideHostsPatchCall = false;
}

PatchControl::PatchControl (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManagerToUse,
                            PhraseEngine& engineToUse, PatchModel& patchModelToUse, AudioBlockRunner& audioBlockToUse,
                            HostNotifier& hostNotifierToUse, juce::AsyncUpdater& deferredWorkToUse)
    : undoManager (undoManagerToUse)
    , engine (engineToUse)
    , patchModel (patchModelToUse)
    , audioBlock (audioBlockToUse)
    , hostNotifier (hostNotifierToUse)
    , deferredWork (deferredWorkToUse)
    , parameterList (listParameters (parameters))
{
    patchChanges.apply = [this] (const PatchChanges::Change& change) { applyChange (change); };
    patchChanges.applyPresetOnAudioThread = [this] (int index) { applyPresetOnAudioThread (index); };
}

HostParameterSync::Parameters PatchControl::listParameters (juce::AudioProcessorValueTreeState& parameters)
{
    HostParameterSync::Parameters list{};

    for (int i = 0; i < ParameterIds::numParameters; ++i)
        list[(size_t) i] = parameters.getParameter (ParameterIds::all[i]);

    return list;
}

//==============================================================================
PatchState PatchControl::capturePatch() const
{
    PatchState patch;

    for (size_t k = 0; k < patch.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            patch.values[k] = parameter->convertFrom0to1 (parameter->getValue());

    patch.aboveMask = patchModel.getAboveGridMask();
    patch.belowMask = patchModel.getBelowGridMask();
    patch.direction = patchModel.getGridDirection();
    patch.scale = patchModel.getScaleIndex();
    patch.presetIndex = getCurrentProgram();
    patch.seed = patchModel.getSeed();
    patchModel.getUserPresetIdentity (patch.userPresetId, patch.userPresetName);
    return patch;
}

PatchState PatchControl::asApplied (PatchState patch) const
{
    for (size_t k = 0; k < patch.values.size(); ++k)
    {
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
        {
            const auto& range = parameter->getNormalisableRange();
            patch.values[k] = range.convertFrom0to1 (toNormalised (*parameter, patch.values[k]));
        }
    }

    patch.aboveMask = PadMasks::toStoredForm (patch.aboveMask);
    patch.belowMask = PadMasks::toStoredForm (patch.belowMask);
    patch.direction = patch.direction != 0 ? 1 : 0;
    patch.scale = juce::jlimit (0, numScales - 1, patch.scale);
    patch.presetIndex = clampPresetIndex (patch.presetIndex);
    patch.seed = juce::jlimit (1, maxSeed, patch.seed);
    return patch;
}

void PatchControl::applyPatch (const PatchState& patch)
{
    patchChanges.submit ({ Kind::patch, 0, {}, patch });
}

void PatchControl::forceLoadFactoryPreset (int index)
{
    applyPatch (getFactoryPatch (clampPresetIndex (index)));
}

void PatchControl::makeFirstPhrase()
{
    // A host may make the instance on a thread of its own, while the message thread already runs the deferred work
    // that the preset load asked for, which makes phrases too: the two take turns.
    patchChanges.applyWaiting (
        [this]
        {
            engine.configure (audioBlock.getPhraseSettings());
            engine.applyPendingRegeneration();
        });
}

//==============================================================================
int PatchControl::getCurrentProgram() const
{
    if (auto* parameter = parameterAt (ParameterIds::presetIndex))
        return (int) std::nearbyint ((double) parameter->getValue() * (numFactoryPresets - 1));

    return 0;
}

void PatchControl::setCurrentProgram (int index)
{
    hostSync.noteHostCall();
    const juce::ScopedValueSetter<bool> inCall (insideHostsPatchCall, true);
    patchChanges.submit ({ Kind::program, clampPresetIndex (index), {}, {} });
}

void PatchControl::getState (juce::MemoryBlock& destData)
{
    hostSync.noteHostCall();
    PatchState patch;
    patchChanges.readWhole ([&] { patch = capturePatch(); });
    destData = writeStateBlob (patch);
}

void PatchControl::setState (const void* data, int sizeInBytes)
{
    hostSync.noteHostCall();

    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    const juce::ScopedValueSetter<bool> inCall (insideHostsPatchCall, true);
    patchChanges.submit ({ Kind::restore, 0, juce::MemoryBlock (data, (size_t) sizeInBytes), {} });
}

void PatchControl::setParameterValue (const juce::String& parameterId, float value)
{
    if (auto* parameter = parameterAt (parameterIndexOf (parameterId)))
        setNormalisedValue (*parameter, toNormalised (*parameter, value));
}

float PatchControl::toNormalised (const juce::RangedAudioParameter& parameter, float value) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value)));
}

void PatchControl::setNormalisedValue (juce::RangedAudioParameter& parameter, float normalised)
{
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-7f)
        return;

    if (parameter.isAutomatable())
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
    else
    {
        parameter.setValueNotifyingHost (normalised);
    }
}

int PatchControl::parameterIndexOf (juce::StringRef parameterId) noexcept
{
    for (int i = 0; i < ParameterIds::numParameters; ++i)
        if (parameterId == juce::StringRef (ParameterIds::all[i]))
            return i;

    return -1;
}

//==============================================================================
void PatchControl::runDeferredWork()
{
    // The phrase is generated while no change applies: a change publishes a phrase of its own.
    patchChanges.applyWaiting (
        [this]
        {
            if (engine.getPendingRegenerations() != 0)
                engine.applyPendingRegeneration();
        });

    if (undoHistoryToClear.exchange (false))
        undoManager.clearUndoHistory();

    // A host told that the program changed reads every value back from JUCE's edit controller, which has them only
    // once they were announced.
    if (hostSync.announceOnMessageThread())
        hostNotifier.tellWhatWaits();
}

void PatchControl::applyOnAudioThread() noexcept
{
    // What the host asked for inside this block, and what it has yet to hear of changes made outside it.
    patchChanges.applyOnAudioThread();
    hostSync.announceOnAudioThread();
}

void PatchControl::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto index = parameterIndexOf (parameterID);

    if (index < 0 || isBeingSetHere (index) || ! hostSync.isNewChange (index, parameterAt (index)->getValue()))
        return;

    if (! Platform::isRealtimeThread())
        hostSync.noteHostCall();

    if (parameterID == ParameterIds::preset)
        followPresetParameter (newValue);
    else if (parameterID == ParameterIds::seed)
        patchModel.followSeedParameter (newValue);

    // A change of the whole patch asked for before this one, and not yet applied, would undo it.
    if (parameterID != ParameterIds::preset && ! Platform::isRealtimeThread())
        patchChanges.submitInTurn ({ Kind::parameter, 0, {}, {}, index, parameterAt (index)->getValue() });

    // Blocks that follow at once, as in an offline render, play the phrase of the new value; the audio thread only
    // asks the message thread for it.
    if (shapesThePhrase (index) && ! Platform::isRealtimeThread())
        patchChanges.submit ({ Kind::phrase, 0, {}, {} }, PatchChanges::AskedFrom::otherParameterCall);
}

void PatchControl::followPresetParameter (float newValue)
{
    // Whether it is the preset loaded is known only when the move applies: a change asked for before it, or an
    // earlier move in the same block, may load another one meanwhile.
    const auto presetIndex = clampPresetIndex ((int) std::nearbyint ((double) newValue));

    // A host's audio thread, inside a block, neither waits nor allocates: the block applies the move.
    if (Platform::isRealtimeThread())
        patchChanges.submitPresetFromAudioThread (presetIndex);
    else
        patchChanges.submit ({ Kind::presetParameter, presetIndex, {}, {} }, PatchChanges::AskedFrom::presetCall);
}

bool PatchControl::shapesThePhrase (int index) noexcept
{
    for (auto* id : { ParameterIds::division, ParameterIds::divisionModifier, ParameterIds::density, ParameterIds::leap,
                      ParameterIds::rhythm, ParameterIds::seed })
        if (index == ParameterIds::indexOf (id))
            return true;

    return false;
}

//==============================================================================
// On the thread that applies (PatchChanges): changes follow one another in the order they were asked for.
void PatchControl::applyChange (const PatchChanges::Change& change)
{
    switch (change.kind)
    {
        case Kind::restore:
            restoreState (change.state);
            break;

        // The host handing back the program that is loaded, or the preset it names, changes nothing.
        case Kind::program:
            if (change.presetIndex != getCurrentProgram())
                applyPatchState (getFactoryPatch (change.presetIndex), originHere (false));
            break;

        case Kind::presetParameter:
            if (change.presetIndex != patchModel.getCurrentPresetIndex())
            {
                applyPatchState (getFactoryPatch (change.presetIndex), originHere (true));
                hostSync.noteUnannouncedHostChange (ParameterIds::presetIndex);
            }
            break;

        case Kind::patch:
            applyPatchState (change.patch, originHere (false));
            break;

        case Kind::phrase:
            engine.publishPhraseFor (audioBlock.getPhraseSettings());
            break;

        case Kind::parameter:
            applyHostValue (change.parameterIndex, change.value);
            break;
    }
}

HostParameterSync::Origin PatchControl::originHere (bool insideHostCall) const noexcept
{
    return { false, juce::MessageManager::existsAndIsCurrentThread(), insideHostCall, insideHostsPatchCall };
}

void PatchControl::restoreState (const juce::MemoryBlock& state)
{
    const auto restored =
        readStateBlob (state.getData(), (int) state.getSize(), capturePatch(), getParameterDefaults());

    if (! restored)
        return;

    audioBlock.beginRestore();
    applyPatchState (*restored, originHere (true));
    clearUndoHistory();

    ++stateRestoreCount;
    audioBlock.endRestore();
    hostNotifier.stateChanged();
}

// The parameter tree records its changes in the undo manager from the message thread's timer; cleared from a host's
// thread, the two would change its lists at once.
void PatchControl::clearUndoHistory()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoManager.clearUndoHistory();
    else
        undoHistoryToClear = true;
}

void PatchControl::applyPatchState (const PatchState& patch, HostParameterSync::Origin origin)
{
    const auto applied = asApplied (patch);
    applyPatchParameters (applied, origin);

    patchModel.store (applied);

    // Blocks that follow at once, as in an offline render, play the new phrase.
    engine.publishPhraseFor (audioBlock.getPhraseSettings());
    hostNotifier.stateChanged();

    // Only the wrapper's own announcements on the message thread put the new values in its edit controller.
    if (origin.onMessageThread && ! origin.insideHostCall)
        hostNotifier.programChanged();
    else
        hostNotifier.leaveProgramChangeWaiting();

    // What the message thread still has to tell the host, it tells as soon as it can.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        deferredWork.triggerAsyncUpdate();
}

// "preset" first: a host that answers it by moving "preset" again is followed after this change.
// A host's value, set again over a change of the whole patch that was asked for before it; a phrase change that
// follows makes the phrase.
void PatchControl::applyHostValue (int index, float normalised)
{
    auto* parameter = parameterAt (index);

    if (parameter == nullptr || parameter->getValue() == normalised)
        return;

    parameterBeingSet = index;
    setNormalisedValue (*parameter, normalised);
    parameterBeingSet = -1;
    hostSync.noteReplaced (index, parameter->getValue(), originHere (true));

    if (index == ParameterIds::seedIndex)
        patchModel.followSeedParameter (parameter->convertFrom0to1 (parameter->getValue()));
}

void PatchControl::applyPatchParameters (const PatchState& patch, HostParameterSync::Origin origin) noexcept
{
    const auto noteReplaced = [&] (int index, float before)
    {
        if (const auto after = parameterAt (index)->getValue(); after != before)
            hostSync.noteReplaced (index, after, origin);
    };

    const auto set = [&] (int index, float value)
    {
        if (auto* parameter = parameterAt (index))
        {
            const auto before = parameter->getValue();
            parameterBeingSet = index;
            setNormalisedValue (*parameter, toNormalised (*parameter, value));
            parameterBeingSet = -1;
            noteReplaced (index, before);
        }
    };

    set (ParameterIds::presetIndex, (float) patch.presetIndex);

    for (size_t k = 0; k < patch.values.size(); ++k)
        if (k != ParameterIds::seedValueIndex)
            set (presetParameterPlaces[k], patch.values[k]);

    if (auto* seedAsSet = parameterAt (ParameterIds::seedIndex))
    {
        const auto before = seedAsSet->getValue();
        parameterBeingSet = ParameterIds::seedIndex;
        patchModel.setSeed (patch.seed);
        parameterBeingSet = -1;
        noteReplaced (ParameterIds::seedIndex, before);
    }
}

void PatchControl::applyPresetOnAudioThread (int presetIndex) noexcept
{
    if (presetIndex == patchModel.getCurrentPresetIndex())
        return;

    const auto patch = getFactoryPatch (presetIndex);
    applyPatchParameters (patch, { true, false, false });

    patchModel.storeOnAudioThread (patch);
    hostSync.noteUnannouncedHostChange (ParameterIds::presetIndex);
    hostNotifier.leaveStateChangeWaiting();
    hostNotifier.leaveProgramChangeWaiting();
}

PatchState PatchControl::getParameterDefaults() const
{
    PatchState defaults;

    for (size_t k = 0; k < defaults.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            defaults.values[k] = parameter->convertFrom0to1 (parameter->getDefaultValue());

    if (auto* preset = parameterAt (ParameterIds::presetIndex))
        defaults.presetIndex = juce::roundToInt (preset->convertFrom0to1 (preset->getDefaultValue()));

    return defaults;
}
