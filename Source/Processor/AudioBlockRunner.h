#pragma once

#include "Processor/ActiveRoots.h"
#include "Processor/Engine/HeldNoteTracker.h"
#include "Processor/Engine/OutputStage.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/SynthVoiceBank.h"
#include "Processor/ParameterLayout.h"
#include "Processor/PatchModel.h"
#include "Processor/PatchOrder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The audio block, step by step: the transport, the keys, stuck notes, the phrase, the voices and the output stage,
    and what it publishes for the other threads. processBlock's part: allocates nothing, takes no lock, never
    waits. */
class AudioBlockRunner
{
public:
    AudioBlockRunner (juce::AudioProcessorValueTreeState& parameters, PhraseEngine& engine,
                      const PatchModel& patchModel, const PatchOrder& patchOrder);

    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);

    /** Clears the block; false while a state is being restored, when the block stays silent. */
    bool startBlock (juce::AudioBuffer<float>& buffer) noexcept;
    /** Plays the block over the cleared buffer. */
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);

    /** Any thread: the next block starts clean (the voices, the output stage and the playback reset). */
    void markStateChanged() noexcept { stateChanged = true; }
    /** Any thread: the next block forgets every held key. */
    void requestHeldNoteReset() noexcept { heldNoteResetRequested = true; }
    /** A restore keeps the blocks silent from begin to end, and the block after it starts clean. */
    void beginRestore() noexcept;
    void endRestore() noexcept;

    /** The phrase settings of the parameters, pad maps, direction and scale, with fallbacks for broken values. */
    PhraseConfig getPhraseSettings() const noexcept;

    // What the blocks publish for other threads.
    const ActiveRoots& getActiveRoots() const noexcept { return activeRoots; }
    bool isAnyNoteHeld() const noexcept { return anyNoteHeld.load(); }
    float getOutputPeakLevel() const noexcept { return outputPeakLevel.load(); }
    /** A key is held, or the output has not yet faded below hearing. */
    bool isSounding() const noexcept { return isAnyNoteHeld() || getOutputPeakLevel() > 0.0001f; }
    double getBpm() const noexcept { return bpm.load(); }
    /** Whether the host's transport rolled in the last block, and how many blocks ran. */
    bool isTransportRolling() const noexcept { return transportRolling.load(); }
    juce::uint32 getBlocksRun() const noexcept { return blocksRun.load(); }
    int getTimeSigNumerator() const noexcept { return timeSigNumerator.load(); }
    int getTimeSigDenominator() const noexcept { return timeSigDenominator.load(); }

private:
    // Tests read the voices and the prepared sizes (tests/unit/support/ProcessorTestAccess.h).
    friend struct ProcessorTestAccess;

    struct BlockTransport;
    struct BlockKeys;
    void resetHeldNotesWhenAsked();
    BlockTransport readTransport (juce::AudioPlayHead* playHead);
    void watchForStuckNotes (const BlockTransport& transport, const juce::MidiBuffer& midi, int numSamples);
    BlockKeys scanBlockKeys (const juce::MidiBuffer& midi, int numSamples) const;
    void followTransport (const BlockTransport& transport, const BlockKeys& keys);
    void applyVoiceSettings();
    void resetPlaybackWhenAsked();
    void requestRetrigger (const BlockTransport& transport, const BlockKeys& keys);
    void configureEngine();
    void renderVoices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const BlockKeys& keys,
                       const EngineEvent* events, int numEvents);
    struct VoicePass;
    void renderUpTo (juce::AudioBuffer<float>& buffer, VoicePass& pass, int target);
    void followMidiUpTo (VoicePass& pass);
    bool playEventsUpTo (VoicePass& pass);
    void catchUpNewKeys (VoicePass& pass, bool eventHere);
    void playOnRoot (int root, int pad, float velocity, bool below);
    void runOutputStage (juce::AudioBuffer<float>& buffer);

    PhraseEngine& engine;
    const PatchModel& patchModel;
    const PatchOrder& patchOrder;
    SynthVoiceBank voices;

    // The parameters the audio block reads every block, by their plain values, in the table's order; null for the
    // parameters it does not read.
    std::array<const juce::RangedAudioParameter*, ParameterIds::numParameters> rawParameters{};
    float rawValue (int index) const noexcept;
    int rawChoice (int index) const noexcept;

    std::atomic<bool> stateChanged{ false };
    std::atomic<bool> restoringState{ false };
    std::atomic<bool> resyncRequested{ false };
    std::atomic<bool> anyNoteHeld{ false };
    std::atomic<float> outputPeakLevel{ 0.0f };
    std::atomic<bool> heldNoteResetRequested{ false };
    HeldNoteTracker heldNotes;
    ActiveRoots activeRoots;
    bool wasPlaying = false;
    double idleSamples = 0.0;
    bool freeRunning = false;
    OutputLimiter limiter;
    DcBlocker dcBlocker;
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    std::atomic<double> bpm{ 120.0 };
    std::atomic<bool> transportRolling{ false };
    std::atomic<juce::uint32> blocksRun{ 0 };
    std::atomic<int> timeSigNumerator{ 4 };
    std::atomic<int> timeSigDenominator{ 4 };

    JUCE_DECLARE_NON_COPYABLE (AudioBlockRunner)
};
