/*
 * Turns host calls and editor requests into queued PatchChanges and applies each change in turn. A
 * whole patch first passes through asApplied, which snaps and clamps every value.
 * applyPatchParameters then sets the preset parameter, the other preset parameters and the seed,
 * and reports each value that moved to hostSync. The masks, scale, direction, preset index and
 * user-preset identity follow, then the engine's phrase and the host notifications. State capture
 * runs inside patchChanges.readWhole.
 */
#include "Processor/Mivo1AudioProcessor.h"

#include "Processor/StateFormat.h"

#include <cmath>

namespace
{
// setStateInformation refuses blobs larger than this, 1 MiB.
constexpr int maxStateSize = 1048576;

using Kind = PatchChanges::Change::Kind;

// Where each preset parameter stands among all parameters.
constexpr auto presetParameterPlaces = []
{
    // Computed at compile time; patch.values[k] always pairs with the parameter at places[k].
    std::array<int, ParameterIds::numPresetParameters> places{};

    for (size_t k = 0; k < places.size(); ++k)
        places[k] = ParameterIds::indexOf (ParameterIds::presetParameters[k]);

    return places;
}();
}

//==============================================================================
PatchState Mivo1AudioProcessor::capturePatch() const
{
    // Values are kept in real units, not normalised; a parameter that parameterAt does not find
    // leaves its slot at the PatchState default.
    PatchState patch;

    for (size_t k = 0; k < patch.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            patch.values[k] = parameter->convertFrom0to1 (parameter->getValue());

    patch.aboveMask = aboveMask.load();
    patch.belowMask = belowMask.load();
    patch.direction = gridDirection.load();
    patch.scale = scaleIndex.load();
    patch.presetIndex = getPresetParameterIndex();
    patch.seed = seed.load();
    getUserPresetIdentity (patch.userPresetId, patch.userPresetName);
    return patch;
}

// Each value goes to normalised form and back, so it is snapped to a legal value and held to the
// range: a value above the range ends at its top. Direction becomes 0 or 1, scale 0..numScales-1
// and seed 1..maxSeed.
PatchState Mivo1AudioProcessor::asApplied (PatchState patch) const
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

void Mivo1AudioProcessor::applyPatch (const PatchState& patch)
{
    patchChanges.submit ({ Kind::patch, 0, {}, patch });
}

void Mivo1AudioProcessor::forceLoadFactoryPreset (int index)
{
    applyPatch (getFactoryPatch (clampPresetIndex (index)));
}

//==============================================================================
int Mivo1AudioProcessor::getPresetParameterIndex() const
{
    // The normalised value is scaled by numFactoryPresets - 1 and rounded: with eleven presets,
    // 0.32 gives 3.2, so preset 3. Without the parameter the index is 0.
    if (auto* parameter = parameterAt (ParameterIds::presetIndex))
        return (int) std::nearbyint ((double) parameter->getValue() * (numFactoryPresets - 1));

    return 0;
}

int Mivo1AudioProcessor::getCurrentProgram()
{
    return getPresetParameterIndex();
}

const juce::String Mivo1AudioProcessor::getProgramName (int index)
{
    return getFactoryPresetName (clampPresetIndex (index));
}

void Mivo1AudioProcessor::setCurrentProgram (int index)
{
    hostSync->noteHostCall();
    patchChanges.submit ({ Kind::program, clampPresetIndex (index), {}, {} });
}

void Mivo1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    hostSync->noteHostCall();
    PatchState patch;
    patchChanges.readWhole ([&] { patch = capturePatch(); });
    destData = writeStateBlob (patch);
}

void Mivo1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    hostSync->noteHostCall();

    // Null, empty and oversized blobs are dropped before any copy is queued.
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    patchChanges.submit ({ Kind::restore, 0, juce::MemoryBlock (data, (size_t) sizeInBytes), {} });
}

void Mivo1AudioProcessor::setParameterValue (const juce::String& parameterId, float value)
{
    // An unknown id gives -1. The value, in real units, is snapped and clamped before it is set.
    if (auto* parameter = parameterAt (parameterIndexOf (parameterId)))
        setNormalisedValue (*parameter, toNormalised (*parameter, value));
}

float Mivo1AudioProcessor::toNormalised (const juce::RangedAudioParameter& parameter, float value) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value)));
}

void Mivo1AudioProcessor::setNormalisedValue (juce::RangedAudioParameter& parameter, float normalised)
{
    // A value within 1e-7 of the current one is left alone, so no gesture or host notification
    // goes out for a change that is not there.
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

int Mivo1AudioProcessor::parameterIndexOf (juce::StringRef parameterId) noexcept
{
    // Linear search over every parameter id; gives -1 when none matches.
    for (int i = 0; i < ParameterIds::numParameters; ++i)
        if (parameterId == juce::StringRef (ParameterIds::all[i]))
            return i;

    return -1;
}

//==============================================================================
// On the thread that applies (PatchChanges): changes follow one another in the order they were asked for.
void Mivo1AudioProcessor::applyChange (const PatchChanges::Change& change)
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

        // Compared with currentPresetIndex rather than the parameter, and applied as inside a host
        // call.
        case Kind::presetParameter:
            if (change.presetIndex != currentPresetIndex.load())
                applyPatchState (getFactoryPatch (change.presetIndex), originHere (true));
            break;

        case Kind::patch:
            applyPatchState (change.patch, originHere (false));
            break;

        case Kind::phrase:
            engine.publishPhraseFor (getPhraseSettings());
            break;

        case Kind::parameter:
            applyHostValue (change.parameterIndex, change.value);
            break;
    }
}

HostParameterSync::Origin Mivo1AudioProcessor::originHere (bool insideHostCall) const noexcept
{
    // The first field is false here; applyPresetOnAudioThread passes true in its place.
    return { false, juce::MessageManager::existsAndIsCurrentThread(), insideHostCall };
}

void Mivo1AudioProcessor::restoreState (const juce::MemoryBlock& state)
{
    // The blob is read against the current patch and the parameter defaults. If it can't be read,
    // nothing changes.
    const auto restored =
        readStateBlob (state.getData(), (int) state.getSize(), capturePatch(), getParameterDefaults());

    if (! restored)
        return;

    // While restoringState is set, processBlock outputs silence; stateChanged makes the next block
    // reset voices and playback.
    restoringState = true;
    stateChanged = true;
    applyPatchState (*restored, originHere (true));
    undoManager.clearUndoHistory();

    ++stateRestoreCount;
    // Set again at the end, so the first block after the restore sees it even if a block already
    // under way cleared the earlier one.
    stateChanged = true;
    restoringState = false;
    notifyHostStateChanged();
}

void Mivo1AudioProcessor::applyPatchState (const PatchState& patch, HostParameterSync::Origin origin)
{
    // The stored masks, scale, direction and index below come from this clamped copy.
    const auto applied = asApplied (patch);
    applyPatchParameters (applied, origin);

    scaleIndex = applied.scale;
    aboveMask = applied.aboveMask;
    belowMask = applied.belowMask;
    gridDirection = applied.direction;
    currentPresetIndex = applied.presetIndex;
    setUserPresetIdentityQuietly (applied.userPresetId, applied.userPresetName);

    // Blocks that follow at once, as in an offline render, play the new phrase.
    engine.publishPhraseFor (getPhraseSettings());
    notifyHostStateChanged();

    // Only the wrapper's own announcements on the message thread put the new values in its edit controller.
    if (origin.onMessageThread && ! origin.insideHostCall)
        notifyHostProgramChanged();
    else
        hostProgramChangeWaits = true;

    // What the message thread still has to tell the host, it tells as soon as it can.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

// "preset" first: a host that answers it by moving "preset" again is followed after this change.
void Mivo1AudioProcessor::applyPatchParameters (const PatchState& patch, HostParameterSync::Origin origin) noexcept
{
    const auto noteReplaced = [&] (int index, float before)
    {
        // Reported only when the value really moved, with the value the parameter ended at.
        if (const auto after = parameterAt (index)->getValue(); after != before)
            hostSync->noteReplaced (index, after, origin);
    };

    const auto set = [&] (int index, float value)
    {
        if (auto* parameter = parameterAt (index))
        {
            const auto before = parameter->getValue();
            // parameterBeingSet names the index only while it is being set; it is -1 otherwise.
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
        setSeed (patch.seed);
        parameterBeingSet = -1;
        noteReplaced (ParameterIds::seedIndex, before);
    }
}

// A host's value, set again over a change of the whole patch that was asked for before it; a phrase change that
// follows makes the phrase.
void Mivo1AudioProcessor::applyHostValue (int index, float normalised)
{
    auto* parameter = parameterAt (index);

    // Exact equality skips the set, so a host value already in place sends no notification.
    if (parameter == nullptr || parameter->getValue() == normalised)
        return;

    parameterBeingSet = index;
    setNormalisedValue (*parameter, normalised);
    parameterBeingSet = -1;
    hostSync->noteReplaced (index, parameter->getValue(), originHere (true));

    // A seed change also goes to followSeedParameter, in real units.
    if (index == ParameterIds::seedIndex)
        followSeedParameter (parameter->convertFrom0to1 (parameter->getValue()));
}

void Mivo1AudioProcessor::applyPresetOnAudioThread (int presetIndex) noexcept
{
    // Sets parameters and stored values but sends no host notification itself. The waiting flags
    // record that a state change and a program change are still to be announced.
    if (presetIndex == currentPresetIndex.load())
        return;

    const auto patch = getFactoryPatch (presetIndex);
    applyPatchParameters (patch, { true, false, false });

    scaleIndex = patch.scale;
    aboveMask = patch.aboveMask;
    belowMask = patch.belowMask;
    gridDirection = patch.direction;
    currentPresetIndex = patch.presetIndex;
    userPresetClearedOnAudioThread = true;
    hostStateChangeWaits = true;
    hostProgramChangeWaits = true;
}

void Mivo1AudioProcessor::setUserPresetIdentityQuietly (const juce::String& id, const juce::String& name)
{
    const SpinLock::ScopedLock lock (userPresetLock);
    userPresetId = id;
    userPresetName = name;
    // Setting the identity here also clears the audio-thread flag.
    userPresetClearedOnAudioThread = false;
}

PatchState Mivo1AudioProcessor::getParameterDefaults() const
{
    // Only the preset parameter values and presetIndex take defaults; the other fields keep
    // PatchState's initial values.
    PatchState defaults;

    for (size_t k = 0; k < defaults.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            defaults.values[k] = parameter->convertFrom0to1 (parameter->getDefaultValue());

    if (auto* preset = parameterAt (ParameterIds::presetIndex))
        defaults.presetIndex = juce::roundToInt (preset->convertFrom0to1 (preset->getDefaultValue()));

    return defaults;
}
