#pragma once

#include "Processor/AudioBlockRunner.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PlaybackView.h"
#include "Processor/FactoryPresets.h"
#include "Processor/Favourites.h"
#include "Processor/HostLink.h"
#include "Processor/HostNotifier.h"
#include "Processor/PatchControl.h"
#include "Processor/PatchModel.h"
#include "Processor/PhraseMidiExport.h"
#include "Processor/Views/EditorViews.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in as the host sees it. The work is done by the parts it owns: the audio block (AudioBlockRunner),
    the patch outside the parameters (PatchModel), changes of the whole patch (PatchControl), the favourites and
    the phrase's MIDI export. The editor sees them only through the views of getEditorViews; the accessors below
    are for tests. */
class Mivo1AudioProcessor : public juce::AudioProcessor,
                            private juce::Timer,
                            private juce::AsyncUpdater,
                            private PlayDisplayView
{
public:
    // Makes the editor; the processor itself knows no GUI code. Without one the host gets JUCE's generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (EditorViews views);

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
    int getCurrentProgram() override { return patchControl.getCurrentProgram(); }
    void setCurrentProgram (int index) override { patchControl.setCurrentProgram (index); }
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override { patchControl.getState (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { patchControl.setState (data, sizeInBytes); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // JUCE's VST3 wrapper registers its edit controller as a listener, which the host reads its values from.
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    //==============================================================================
    /** What the editor sees of the processor, which outlives it. */
    EditorViews getEditorViews();

    /** Pad maps, direction, scale, seed and the identity of the user preset the state came from. */
    PatchModel& getPatchModel() noexcept { return patchModel; }
    const PatchModel& getPatchModel() const noexcept { return patchModel; }
    /** Captures and applies the whole patch: presets, undo steps. */
    PatchControl& getPatchControl() noexcept { return patchControl; }
    Favourites& getFavourites() noexcept { return favourites; }
    const PhraseMidiExport& getPhraseExport() const noexcept { return phraseExport; }

    // What the audio thread publishes for the editor.
    PlaybackView& getPlaybackView() noexcept { return playbackView; }
    const AudioBlockRunner& getAudioBlock() const noexcept { return audioBlock; }

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

private:
    // Tests reach the deferred work, the engine and the audio block through this
    // (tests/unit/support/ProcessorTestAccess.h).
    friend struct ProcessorTestAccess;

    void timerCallback() override;
    void handleAsyncUpdate() override;

    // What the pad grid shows of the playing: the engine's played pads and the audio block's output.
    int readPlayedPads (PlayedPadBatch& batch) noexcept override { return playbackView.readPlayedPads (batch); }
    bool isSounding() const noexcept override { return audioBlock.isSounding(); }

    EditorFactory editorFactory = nullptr;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    PhraseEngine engine;
    HostNotifier hostNotifier{ *this };
    HostLink hostLink;
    PatchModel patchModel{ parameters, hostNotifier };
    PatchOrder patchOrder;
    AudioBlockRunner audioBlock{ parameters, engine, patchModel, patchOrder };
    PlayedPadReader playedPadReader;
    PlaybackView playbackView{ engine, playedPadReader };
    PatchControl patchControl;
    Favourites favourites;
    PhraseMidiExport phraseExport{ engine, audioBlock, patchModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mivo1AudioProcessor)
};
