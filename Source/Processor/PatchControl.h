#pragma once

#include "Processor/AudioBlockRunner.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PhraseLibrary.h"
#include "Processor/FactoryPresets.h"
#include "Processor/HostLink.h"
#include "Processor/HostNotifier.h"
#include "Processor/PatchModel.h"
#include "Processor/PatchOrder.h"
#include "Processor/PatchState.h"
#include "Processor/Views/PatchChangeView.h"
#include "Processor/Views/PatchView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Changes of the whole patch: capturing it, and applying a preset, a program, an undo step or a saved state, in
    the order they were made (PatchOrder), then telling the host.

    A change applies on the calling thread before the call returns, and sets the parameters without calling their
    listeners, so nothing calls back into the host, which may hold its own locks during its call. A factory preset
    (a program, a move of "Preset") applies without waiting or allocating on any thread, the audio thread included:
    its values and its phrase are made ahead. The host hears of a change afterwards, from the message thread: it
    is told of every value that changed (HostLink). The editor sees it through the views it implements. */
class PatchControl final : public PatchView, public PatchChangeView, private juce::AudioProcessorParameter::Listener
{
public:
    PatchControl (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager, PhraseEngine& engine,
                  PatchModel& patchModel, PatchOrder& patchOrder, AudioBlockRunner& audioBlock,
                  HostNotifier& hostNotifier, HostLink& hostLink, juce::AsyncUpdater& deferredWork);
    ~PatchControl() override;

    /** The whole editable state at once: factory presets, user presets and undo steps. Message thread. */
    PatchState capturePatch() override;
    void applyPatch (const PatchState& patch) override;
    void forceLoadFactoryPreset (int index) override;
    PatchState asApplied (PatchState patch) const override;
    void setParameterValue (const juce::String& parameterId, float value) override;

    // How the editor hears of changes (PatchChangeView).
    int getStateRestoreCount() const noexcept override { return stateRestoreCount.load(); }
    juce::uint32 getPatchVersion() const noexcept override { return patchVersion.load(); }
    juce::ChangeBroadcaster& getPatchChangeBroadcaster() noexcept override { return patchChanged; }

    // The host's calls.
    int getCurrentProgram() const override;
    void setCurrentProgram (int index);
    void getState (juce::MemoryBlock& destData);
    void setState (const void* data, int sizeInBytes);

    /** Message thread, on the timer and the asynchronous update: phrases to make, and what the host and the editor
        have yet to hear. */
    void runDeferredWork();

private:
    using Values = std::array<float, ParameterIds::numParameters>;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // The steps of a change of the whole patch.
    void applyWhole (const PatchState& patch, PatchOrder::Number number);
    void restoreState (const void* data, int sizeInBytes, PatchOrder::Number number);
    void applyFactoryPreset (int index, PatchOrder::Number number) noexcept;
    void writeFactoryPreset (int index, PatchOrder::Number number) noexcept;
    void landLeftChanges() noexcept;
    void writeValues (const Values& values, PatchOrder::Number number) noexcept;
    void noteLanded() noexcept;

    // Telling the host.
    using HostValues = std::array<HostLink::Value, ParameterIds::numParameters + 1>;
    // The parameter of each value, -1 for the program.
    using ValuePlaces = std::array<int, ParameterIds::numParameters + 1>;
    HostLink::Value hostValueOf (int place, double before) const noexcept;
    void copyToHostsController (const HostValues& values, const ValuePlaces& places, int count) noexcept;
    int valuesToTellHost (HostValues& values, ValuePlaces& places) noexcept;
    void tellHostOfChanges (bool transportRolls);
    void clearUndoHistory();

    PatchState readPatch() const;
    Values valuesOf (const PatchState& applied) const noexcept;
    PatchState getParameterDefaults() const;
    void makeFactoryPresetsReady();
    void forgetShownValues() noexcept;
    juce::RangedAudioParameter* parameterAt (int index) const noexcept
    {
        return index >= 0 ? parameterList[(size_t) index] : nullptr;
    }
    static int parameterIndexOf (juce::StringRef parameterId) noexcept;
    // A plain value snapped to the parameter's steps, as a normalised value.
    static float toNormalised (const juce::RangedAudioParameter& parameter, float value) noexcept;
    static double toleranceOf (const juce::RangedAudioParameter& parameter) noexcept;

    juce::UndoManager& undoManager;
    PhraseEngine& engine;
    PatchModel& patchModel;
    PatchOrder& order;
    AudioBlockRunner& audioBlock;
    HostNotifier& hostNotifier;
    HostLink& hostLink;
    juce::AsyncUpdater& deferredWork;
    juce::AudioProcessor& processor;

    // Every parameter, in ParameterIds::all order; an entry may be null.
    const std::array<juce::RangedAudioParameter*, ParameterIds::numParameters> parameterList;
    // The number the host knows each parameter by.
    std::array<juce::uint32, ParameterIds::numParameters> hostIds{};
    // The factory presets as applying them leaves them, and their parameters' normalised values.
    std::array<PatchState, numFactoryPresets> factoryPatches;
    std::array<Values, numFactoryPresets> factoryValues{};
    PhraseLibrary* factoryPhrases = nullptr;

    // The stamp of the newest write of each parameter: a change made before it leaves the parameter alone.
    std::array<std::atomic<PatchOrder::Number>, ParameterIds::numParameters> lastWrite{};
    // Whether the host has yet to hear of a change, and what each parameter that changed showed before (NaN where
    // none did).
    std::atomic<bool> valuesToTell{ false };
    juce::uint32 blocksRunAtLastTick = 0;
    std::array<std::atomic<float>, ParameterIds::numParameters> shownBefore;
    // What the host last moved each parameter to (NaN where it never did): its copy shows that since.
    std::array<std::atomic<float>, ParameterIds::numParameters> hostMoved;
    std::atomic<juce::uint32> patchVersion{ 0 }, parameterMoves{ 0 };
    juce::uint32 versionTold = 0, movesTold = 0;
    std::atomic<int> stateRestoreCount{ 0 };
    std::atomic<bool> undoHistoryToClear{ false };
    juce::ChangeBroadcaster patchChanged;

    JUCE_DECLARE_NON_COPYABLE (PatchControl)
};
