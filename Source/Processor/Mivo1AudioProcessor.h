#pragma once

#include "Processor/Engine/HeldNoteTracker.h"
#include "Processor/Engine/OutputStage.h"
#include "Processor/Engine/PadMask.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PlaybackView.h"
#include "Processor/Engine/SynthVoiceBank.h"
#include "Processor/FactoryPresets.h"
#include "Processor/Favourites.h"
#include "Processor/HostParameterSync.h"
#include "Processor/ParameterLayout.h"
#include "Processor/PatchChanges.h"
#include "Processor/PatchState.h"
#include "Processor/SpinLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class Mivo1AudioProcessor : public juce::AudioProcessor,
                            private juce::Timer,
                            private juce::AsyncUpdater,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    // Makes the editor; the processor itself knows no GUI code. Without one the host gets JUCE's generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (Mivo1AudioProcessor&);

    explicit Mivo1AudioProcessor (EditorFactory editorFactory = nullptr);
    ~Mivo1AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Mivo1"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 2.018; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return numFactoryPresets; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Pad maps, direction, scale, seed and the identity of the user preset the state came from.
    void setAboveGridMask (PadMask mask);
    void setBelowGridMask (PadMask mask);
    void setActiveGridMask (PadMask mask);
    PadMask getAboveGridMask() const noexcept { return aboveMask.load(); }
    PadMask getBelowGridMask() const noexcept { return belowMask.load(); }
    PadMask getActiveGridMask() const noexcept;
    void setGridDirection (int direction);
    int getGridDirection() const noexcept { return gridDirection.load(); }
    void setScaleIndex (int index);
    int getScaleIndex() const noexcept { return scaleIndex.load(); }
    void setPadEnabled (int row, int column, bool on);
    bool isPadEnabled (int row, int column) const noexcept;
    void setSeed (int value);
    int getSeed() const noexcept { return seed.load(); }
    void setUserPresetIdentity (const juce::String& id, const juce::String& name);
    bool getUserPresetIdentity (juce::String& id, juce::String& name) const;
    void clearUserPresetIdentity();

    // The whole editable state at once: factory presets, user presets and undo steps. Message thread.
    PatchState capturePatch() const;
    void applyPatch (const PatchState& patch);
    void forceLoadFactoryPreset (int index);
    // The patch as applying it would leave it: values snapped to their parameters' steps, everything in range.
    PatchState asApplied (PatchState patch) const;

    void setParameterValue (const juce::String& parameterId, float value);
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex.load(); }

    int getStateRestoreCount() const noexcept { return stateRestoreCount.load(); }

    // Favourite preset ids (message thread).
    const juce::StringArray& getFavouriteIds() const noexcept { return favouriteIds; }
    bool setPresetFavourite (const juce::String& id, bool favourite)
    {
        return ::setPresetFavourite (favouriteIds, id, favourite);
    }
    // Reads the favourites file again, for changes made outside this instance.
    void reloadFavourites() { loadFavourites (favouriteIds); }

    // What the audio thread publishes for the editor.
    PlaybackView& getPlaybackView() noexcept { return playbackView; }
    int getActiveRoots (int* roots) const noexcept;
    bool isAnyNoteHeld() const noexcept { return anyNoteHeld.load(); }
    float getOutputPeakLevel() const noexcept { return outputPeakLevel.load(); }
    double getBpm() const noexcept { return bpm.load(); }
    int getTimeSigNumerator() const noexcept { return timeSigNumerator.load(); }
    int getTimeSigDenominator() const noexcept { return timeSigDenominator.load(); }
    int getFirstRootPacked() const noexcept { return firstRootPacked.load(); }

    // Writes the current phrase over the first active root as a Standard MIDI File.
    bool exportPhraseMidi (const juce::File& file);

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

private:
    // Tests reach the deferred work and the engine through this (tests/unit/support/ProcessorTestAccess.h).
    friend struct ProcessorTestAccess;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void followSeedParameter (float newValue);
    void followPresetParameter (float newValue);
    static bool shapesThePhrase (int parameterIndex) noexcept;

    // Tells the host that state outside the parameters, or the program, changed: at once on the message thread,
    // else from the message thread's next update.
    void notifyHostStateChanged();
    void notifyHostProgramChanged();
    void tellHostWhatWaits();
    // Stores a value by exchange and tells the host when it changed.
    template <typename Value>
    void exchangeAndNotify (std::atomic<Value>& target, Value value);
    int getPresetParameterIndex() const;

    // The steps of a change of the whole patch (Mivo1AudioProcessorPatch.cpp).
    void applyChange (const PatchChanges::Change& change);
    void restoreState (const juce::MemoryBlock& state);
    void applyPatchState (const PatchState& patch, HostParameterSync::Origin origin);
    void applyPatchParameters (const PatchState& patch, HostParameterSync::Origin origin) noexcept;
    void applyHostValue (int index, float normalised);
    void applyPresetOnAudioThread (int presetIndex) noexcept;
    void applyFactoryPatchOnAudioThread (const PatchState& patch) noexcept;
    HostParameterSync::Origin originHere (bool insideHostCall) const noexcept;
    void setUserPresetIdentityQuietly (const juce::String& id, const juce::String& name);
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

    // The phrase settings of the parameters, pad maps, direction and scale, with the audio block's fallbacks.
    PhraseConfig getPhraseSettings() const noexcept;
    void updateActiveRoots();
    void publishActiveRoots();

    // The steps of the audio block, in the order it takes them.
    struct BlockTransport;
    struct BlockKeys;
    void resetHeldNotesWhenAsked();
    BlockTransport readTransport();
    void watchForStuckNotes (const BlockTransport& transport, const juce::MidiBuffer& midi, int numSamples);
    BlockKeys scanBlockKeys (const juce::MidiBuffer& midi, int numSamples) const;
    void followTransport (const BlockTransport& transport, const BlockKeys& keys);
    void applyVoiceSettings();
    void resetPlaybackWhenAsked();
    void requestRetrigger (const BlockTransport& transport, const BlockKeys& keys);
    void configureEngine();
    void renderVoices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const BlockKeys& keys,
                       const EngineEvent* events, int numEvents);
    void runOutputStage (juce::AudioBuffer<float>& buffer);

    EditorFactory editorFactory = nullptr;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    SynthVoiceBank voices;
    PhraseEngine engine;

    // The parameters the audio block reads every block, by their raw values.
    enum RawParameter
    {
        rawDivision,
        rawDivisionModifier,
        rawDensity,
        rawLeap,
        rawRhythm,
        rawOscillator,
        rawCutoff,
        rawDecay,
        rawVolume,
        numRawParameters
    };
    static constexpr const char* rawParameterIds[] = { ParameterIds::division, ParameterIds::divisionModifier,
                                                       ParameterIds::density,  ParameterIds::leap,
                                                       ParameterIds::rhythm,   ParameterIds::oscillator,
                                                       ParameterIds::cutoff,   ParameterIds::decay,
                                                       ParameterIds::volume };
    static_assert (std::size (rawParameterIds) == numRawParameters, "one id for every raw parameter");
    std::array<std::atomic<float>*, numRawParameters> rawParameterValues{};
    juce::AudioParameterInt* seedParameter = nullptr;
    // Every parameter, in ParameterIds::all order; an entry may be null.
    HostParameterSync::Parameters parameterList{};

    std::atomic<PadMask> aboveMask{ PadMasks::rootPad };
    std::atomic<PadMask> belowMask{ PadMasks::rootPad };
    std::atomic<int> gridDirection{ 0 };
    std::atomic<int> scaleIndex{ 0 };
    std::atomic<bool> stateChanged{ false };
    std::atomic<bool> restoringState{ false };
    std::atomic<bool> resyncRequested{ false };
    std::atomic<bool> anyNoteHeld{ false };
    ActiveRootSet activeRootSet;
    PlayedPadReader playedPadReader;
    PlaybackView playbackView{ engine, activeRootSet, playedPadReader };
    std::atomic<float> outputPeakLevel{ 0.0f };
    std::atomic<int> stateRestoreCount{ 0 };
    mutable SpinLock userPresetLock;
    juce::String userPresetId, userPresetName;
    // A factory preset the audio thread loaded, which must not free the strings: they count as empty.
    std::atomic<bool> userPresetClearedOnAudioThread{ false };
    std::atomic<int> seed{ 104729 };
    std::atomic<bool> seedSetInternally{ false };
    std::atomic<int> currentPresetIndex{ -1 };
    std::atomic<bool> heldNoteResetRequested{ false };
    std::atomic<bool> hostStateChangeWaits{ false }, hostProgramChangeWaits{ false };
    PatchChanges patchChanges;
    std::atomic<int> parameterBeingSet{ -1 };
    std::unique_ptr<HostParameterSync> hostSync;
    HeldNoteTracker heldNotes;
    int activeRoots[maxActiveRoots]{};
    int activeRootCount = 0;
    bool wasPlaying = false;
    double idleSamples = 0.0;
    bool freeRunning = false;
    OutputLimiter limiter;
    DcBlocker dcBlocker;
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    std::atomic<double> bpm{ 120.0 };
    std::atomic<int> timeSigNumerator{ 4 };
    std::atomic<int> timeSigDenominator{ 4 };
    std::atomic<int> firstRootPacked{ 0 };
    juce::StringArray favouriteIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mivo1AudioProcessor)
};
