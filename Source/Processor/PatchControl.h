#pragma once

#include "Processor/AudioBlockRunner.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/HostComponentHandler.h"
#include "Processor/HostNotifier.h"
#include "Processor/HostParameterSync.h"
#include "Processor/PatchChanges.h"
#include "Processor/PatchModel.h"
#include "Processor/PatchState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Changes of the whole patch: capturing it, applying a preset, a program, an undo step or a saved state, in the
    order they were asked for (PatchChanges), and keeping the host's view of the parameters in step
    (HostParameterSync). */
class PatchControl
{
public:
    PatchControl (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager, PhraseEngine& engine,
                  PatchModel& patchModel, AudioBlockRunner& audioBlock, HostNotifier& hostNotifier,
                  juce::AsyncUpdater& deferredWork);

    /** The whole editable state at once: factory presets, user presets and undo steps. Message thread. */
    PatchState capturePatch() const;
    void applyPatch (const PatchState& patch);
    void forceLoadFactoryPreset (int index);
    /** Makes the phrase of the patch loaded, as a new instance must before its first block. */
    void makeFirstPhrase();
    /** The patch as applying it would leave it: values snapped to their parameters' steps, everything in range. */
    PatchState asApplied (PatchState patch) const;

    /** Sets a parameter to a plain value, snapped to its steps, as one gesture. */
    void setParameterValue (const juce::String& parameterId, float value);
    /** How many saved states were restored: the editor reads everything again when it moves. */
    int getStateRestoreCount() const noexcept { return stateRestoreCount.load(); }

    // The host's calls.
    int getCurrentProgram() const;
    void setCurrentProgram (int index);
    void getState (juce::MemoryBlock& destData);
    void setState (const void* data, int sizeInBytes);
    void parameterChanged (const juce::String& parameterID, float newValue);
    /** The host's handler, as JUCE's VST3 wrapper hands it over (HostComponentHandler). */
    void setHostHandler (Steinberg::FUnknown* handler) { hostHandler.set (handler); }

    /** Message thread, on the timer and the asynchronous update: what waits to apply and to be told the host. */
    void runDeferredWork();
    /** Audio thread, at the start of a block. */
    void applyOnAudioThread() noexcept;

private:
    void followPresetParameter (float newValue);
    static bool shapesThePhrase (int parameterIndex) noexcept;

    // The steps of a change of the whole patch.
    void applyChange (const PatchChanges::Change& change);
    void restoreState (const juce::MemoryBlock& state);
    void clearUndoHistory();
    void applyPatchState (const PatchState& patch, HostParameterSync::Origin origin);
    void applyPatchParameters (const PatchState& patch, HostParameterSync::Origin origin) noexcept;
    void applyHostValue (int index, float normalised);
    void applyPresetOnAudioThread (int presetIndex) noexcept;
    HostParameterSync::Origin originHere (bool insideHostCall) const noexcept;
    PatchState getParameterDefaults() const;
    juce::RangedAudioParameter* parameterAt (int index) const noexcept
    {
        return index >= 0 ? parameterList[(size_t) index] : nullptr;
    }
    static int parameterIndexOf (juce::StringRef parameterId) noexcept;
    // Whether a change of this parameter is the one a change of the whole patch is making on this thread; what a
    // host does meanwhile in answer to it is a change of its own.
    bool isBeingSetHere (int index) const noexcept
    {
        return patchChanges.isApplyingHere() && parameterBeingSet.load() == index;
    }
    // A plain value snapped to the parameter's steps, as a normalised value.
    static float toNormalised (const juce::RangedAudioParameter& parameter, float value) noexcept;
    static void setNormalisedValue (juce::RangedAudioParameter& parameter, float normalised);
    static HostParameterSync::Parameters listParameters (juce::AudioProcessorValueTreeState& parameters);

    juce::UndoManager& undoManager;
    PhraseEngine& engine;
    PatchModel& patchModel;
    AudioBlockRunner& audioBlock;
    HostNotifier& hostNotifier;
    juce::AsyncUpdater& deferredWork;

    // Every parameter, in ParameterIds::all order; an entry may be null.
    const HostParameterSync::Parameters parameterList;
    HostComponentHandler hostHandler;
    HostParameterSync hostSync{ parameterList, hostHandler };
    PatchChanges patchChanges;
    std::atomic<int> parameterBeingSet{ -1 };
    std::atomic<int> stateRestoreCount{ 0 };
    std::atomic<bool> undoHistoryToClear{ false };

    JUCE_DECLARE_NON_COPYABLE (PatchControl)
};
