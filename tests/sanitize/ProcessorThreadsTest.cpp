#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (132.0);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / 48000.0 * 132.0 / 60.0);
        return info;
    }

    juce::int64 samples = 0;
};
}

// The audio thread renders while the message thread changes everything a user or host can change.
TEST (ProcessorThreads, BlocksRenderWhileTheMessageThreadChangesTheState)
{
    Mivo1AudioProcessor processor;
    MovingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> done{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int block = 0; block < 4000; ++block)
            {
                midi.clear();
                const auto note = 48 + (block / 50) % 24;

                if (block % 50 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), block % 512);
                if (block % 50 == 40)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 3);
                if (block % 700 == 0)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);

                processor.processBlock (buffer, midi);
                playHead.samples += 512;
                blocks = block + 1;
            }

            done = true;
        });

    auto& tree = processor.getParameterTree();
    int roots[maxActiveRoots];
    juce::Random random (7);

    for (int round = 0; ! done.load(); ++round)
    {
        for (const auto* id : { ParameterIds::density, ParameterIds::leap, ParameterIds::rhythm, ParameterIds::cutoff,
                                ParameterIds::division, ParameterIds::oscillator, ParameterIds::decay })
            tree.getParameter (id)->setValueNotifyingHost (random.nextFloat());

        processor.getPatchModel().setActiveGridMask ((PadMask) random.nextInt64());
        processor.getPatchModel().setScaleIndex (round % 8);
        processor.getPatchModel().setGridDirection (round % 3 == 0);
        processor.getPatchModel().setSeed (1 + round);

        if (round % 40 == 0)
            processor.getPatchControl().forceLoadFactoryPreset (round % 25);

        ProcessorTestAccess::runDeferredWork (processor);
        processor.getActiveRoots (roots);
        (void) processor.getOutputPeakLevel();
        (void) processor.isAnyNoteHeld();
        std::this_thread::yield();
    }

    audio.join();
    EXPECT_EQ (blocks.load(), 4000);
}

// A host thread restores states and chooses programs, setting a parameter right after each program and reading
// the state back after each restore, while the message thread changes parameters, pad maps, presets and the
// user-preset identity and carries out what the host thread handed over; the audio thread renders.
TEST (ProcessorThreads, HostThreadRestoresAndChangesProgramsWhileTheMessageThreadChangesTheState)
{
    std::vector<juce::MemoryBlock> states;
    {
        Mivo1AudioProcessor source;

        for (auto preset : { 5, 9, 20 })
        {
            source.getPatchControl().forceLoadFactoryPreset (preset);
            source.getPatchModel().setUserPresetIdentity ("id-" + juce::String (preset),
                                                          "Preset " + juce::String (preset));
            states.emplace_back();
            source.getStateInformation (states.back());
        }
    }

    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> hostDone{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            for (int block = 0; ! hostDone.load(); ++block)
            {
                midi.clear();

                if (block % 40 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);

                processor.processBlock (buffer, midi);
                blocks = block + 1;
            }
        });

    std::thread host (
        [&]
        {
            juce::MemoryBlock readBack;
            auto* leap = processor.getParameterTree().getParameter (ParameterIds::leap);

            for (int i = 0; i < 60; ++i)
            {
                const auto& state = states[(size_t) i % states.size()];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                processor.getStateInformation (readBack);
                (void) processor.getCurrentProgram();

                processor.setCurrentProgram ((i * 7) % numFactoryPresets);
                leap->setValueNotifyingHost ((float) (i % 10) / 10.0f);
                (void) processor.getCurrentProgram();
            }

            hostDone = true;
        });

    auto& tree = processor.getParameterTree();
    juce::Random random (11);

    for (int round = 0; ! hostDone.load(); ++round)
    {
        for (const auto* id : { ParameterIds::density, ParameterIds::cutoff, ParameterIds::division })
            tree.getParameter (id)->setValueNotifyingHost (random.nextFloat());

        processor.getPatchModel().setActiveGridMask ((PadMask) random.nextInt64());
        processor.getPatchModel().setScaleIndex (round % 8);
        processor.getPatchModel().setUserPresetIdentity ("edit-" + juce::String (round), "Edit");

        if (round % 10 == 0)
            processor.getPatchControl().forceLoadFactoryPreset (round % 25);

        ProcessorTestAccess::runDeferredWork (processor);
        std::this_thread::yield();
    }

    host.join();
    audio.join();
    ProcessorTestAccess::runDeferredWork (processor);
    EXPECT_GT (processor.getPatchControl().getStateRestoreCount(), 0);
    EXPECT_GT (blocks.load(), 0);
}
