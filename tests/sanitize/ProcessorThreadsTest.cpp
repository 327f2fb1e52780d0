#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "ProcessorTestAccess.h"
#include "RealtimeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <thread>
#include <utility>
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

// The saved states of a few factory presets, each with a user-preset identity of its own; edit changes each
// preset further before it is saved.
std::vector<juce::MemoryBlock> saveStatesOf (
    std::initializer_list<int> presets,
    const std::function<void (Mivo1AudioProcessor&, int)>& edit = [] (Mivo1AudioProcessor&, int) {})
{
    std::vector<juce::MemoryBlock> states;
    Mivo1AudioProcessor source;

    for (auto preset : presets)
    {
        source.getPatchControl().forceLoadFactoryPreset (preset);
        edit (source, preset);
        source.getPatchModel().setUserPresetIdentity ("id-" + juce::String (preset), "Preset " + juce::String (preset));
        states.emplace_back();
        source.getStateInformation (states.back());
    }

    return states;
}

// Renders blocks of 256 samples, a note on every 40 blocks, while keepGoing (block) holds, with what
// beforeBlock (block) does inside each block; blocks counts those rendered.
void renderBlocks (
    Mivo1AudioProcessor& processor, std::atomic<int>& blocks, const std::function<bool (int)>& keepGoing,
    const std::function<void (int)>& beforeBlock = [] (int) {})
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; keepGoing (block); ++block)
    {
        midi.clear();

        if (block % 40 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);

        beforeBlock (block);
        processor.processBlock (buffer, midi);
        blocks = block + 1;
    }
}

// One round of the message thread: random values for the parameters given, a random pad map, the round's scale,
// the test's own edits (before the preset, which may replace them), a factory preset every presetEvery rounds,
// and what waits for the message thread.
void editOnTheMessageThread (
    Mivo1AudioProcessor& processor, juce::Random& random, std::initializer_list<const char*> parameters, int round,
    int presetEvery, const std::function<void()>& ownEdits = [] {})
{
    for (const auto* id : parameters)
        processor.getParameterTree().getParameter (id)->setValueNotifyingHost (random.nextFloat());

    processor.getPatchModel().setActiveGridMask ((PadMask) random.nextInt64());
    processor.getPatchModel().setScaleIndex (round % 8);
    ownEdits();

    if (round % presetEvery == 0)
        processor.getPatchControl().forceLoadFactoryPreset (round % numFactoryPresets);

    ProcessorTestAccess::runDeferredWork (processor);
}

void restoreState (Mivo1AudioProcessor& processor, const std::vector<juce::MemoryBlock>& states, int step)
{
    const auto& state = states[(size_t) step % states.size()];
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

// A host sets a parameter right after it chose a program.
void chooseProgramThenSetLeap (Mivo1AudioProcessor& processor, juce::RangedAudioParameter& leap, int step)
{
    processor.setCurrentProgram ((step * 7) % numFactoryPresets);
    leap.setValueNotifyingHost ((float) (step % 10) / 10.0f);
}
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

    int roots[maxActiveRoots];
    juce::Random random (7);

    for (int round = 0; ! done.load(); ++round)
    {
        editOnTheMessageThread (processor, random,
                                { ParameterIds::density, ParameterIds::leap, ParameterIds::rhythm, ParameterIds::cutoff,
                                  ParameterIds::division, ParameterIds::oscillator, ParameterIds::decay },
                                round, 40,
                                [&]
                                {
                                    processor.getPatchModel().setGridDirection (round % 3 == 0);
                                    processor.getPatchModel().setSeed (1 + round);
                                });
        processor.getAudioBlock().getActiveRoots().read (roots);
        (void) processor.getAudioBlock().getOutputPeakLevel();
        (void) processor.getAudioBlock().isAnyNoteHeld();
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
    const auto states = saveStatesOf ({ 5, 9, 20 });

    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> hostDone{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio ([&] { renderBlocks (processor, blocks, [&] (int) { return ! hostDone.load(); }); });

    std::thread host (
        [&]
        {
            juce::MemoryBlock readBack;
            auto* leap = processor.getParameterTree().getParameter (ParameterIds::leap);

            for (int i = 0; i < 60; ++i)
            {
                restoreState (processor, states, i);
                processor.getStateInformation (readBack);
                (void) processor.getCurrentProgram();

                chooseProgramThenSetLeap (processor, *leap, i);
                (void) processor.getCurrentProgram();
            }

            hostDone = true;
        });

    juce::Random random (11);

    for (int round = 0; ! hostDone.load(); ++round)
    {
        editOnTheMessageThread (
            processor, random, { ParameterIds::density, ParameterIds::cutoff, ParameterIds::division }, round, 10,
            [&] { processor.getPatchModel().setUserPresetIdentity ("edit-" + juce::String (round), "Edit"); });
        std::this_thread::yield();
    }

    host.join();
    audio.join();
    ProcessorTestAccess::runDeferredWork (processor);
    EXPECT_GT (processor.getPatchControl().getStateRestoreCount(), 0);
    EXPECT_GT (blocks.load(), 0);
}

// Two host threads restore states, choose programs and move "Preset", reading the state back after each call; the
// audio thread renders and moves "Preset" inside its blocks; the message thread edits parameters and pad maps,
// loads presets and runs its ticks. Once all have stopped and what waited has been applied, the parameters are
// what the saved state holds.
TEST (ProcessorThreads, TwoHostThreadsAndTheAudioThreadChangeThePatchWhileTheMessageThreadEdits)
{
    const auto states = saveStatesOf ({ 4, 13, 22 },
                                      [] (Mivo1AudioProcessor& source, int preset)
                                      {
                                          source.getPatchControl().setParameterValue (ParameterIds::cutoff,
                                                                                      0.1f * (float) (preset % 7));
                                          source.getPatchModel().setSeed (1000 + preset);
                                      });

    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& tree = processor.getParameterTree();
    auto* preset = tree.getParameter (ParameterIds::preset);
    const auto moveTo = [preset] (int index) { preset->setValueNotifyingHost (preset->convertTo0to1 ((float) index)); };

    constexpr int callsPerHost = 300;
    std::atomic<int> hostsRunning{ 2 };
    std::atomic<int> blocks{ 0 };

    RealtimeThread audio (
        [&]
        {
            renderBlocks (
                processor, blocks, [&] (int block) { return hostsRunning.load() > 0 && block < 50000; },
                [&] (int block)
                {
                    if (block % 16 == 5)
                        moveTo (block / 16 % numFactoryPresets);
                });
        },
        RealtimeThread::WhenRefused::runAtNormalPriority);

    const auto host = [&] (int offset)
    {
        return std::thread (
            [&, offset]
            {
                juce::MemoryBlock readBack;
                auto* leap = tree.getParameter (ParameterIds::leap);

                for (int i = 0; i < callsPerHost; ++i)
                {
                    const auto step = i + offset;

                    if (step % 3 == 0)
                        restoreState (processor, states, step);
                    else if (step % 3 == 1)
                        chooseProgramThenSetLeap (processor, *leap, step);
                    else
                        moveTo ((step * 11) % numFactoryPresets);

                    processor.getStateInformation (readBack);
                    (void) processor.getCurrentProgram();
                }

                --hostsRunning;
            });
    };

    std::thread first = host (0), second = host (1);
    juce::Random random (23);

    for (int round = 0; hostsRunning.load() > 0; ++round)
    {
        editOnTheMessageThread (processor, random, { ParameterIds::density, ParameterIds::cutoff, ParameterIds::decay },
                                round, 10);
        std::this_thread::yield();
    }

    first.join();
    second.join();
    audio.join();

    // What still waits (no more than a few changes from each thread) the message thread's next ticks apply.
    for (int tick = 0; tick < 8; ++tick)
        ProcessorTestAccess::runDeferredWork (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    Mivo1AudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_EQ (restored.getPatchControl().getStateRestoreCount(), 1);

    for (auto* id : ParameterIds::all)
        EXPECT_EQ (tree.getParameter (id)->getValue(), restored.getParameterTree().getParameter (id)->getValue()) << id;

    juce::MemoryBlock savedAgain;
    restored.getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);
    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), processor.getCurrentProgram());
    EXPECT_GT (processor.getPatchControl().getStateRestoreCount(), 0);
    EXPECT_GT (blocks.load(), 0);
    RecordProperty ("audioThreadRealtime", audio.isRealtime() ? "yes" : "no");
}

// A DAW may make and let go of its instances on a thread of its own while the plug-in's message thread runs: the
// first phrase an instance makes is not made at the same time by the deferred work its preset load asked for, and
// an instance is not deleted while the message thread calls it.
TEST (ProcessorThreads, InstancesMadeAndLetGoOnAHostThreadWhileTheMessageThreadRuns)
{
    std::atomic<bool> hostDone{ false };

    std::thread host (
        [&]
        {
            for (int i = 0; i < 30; ++i)
                EXPECT_EQ (Mivo1AudioProcessor().getCurrentProgram(), 0);

            hostDone = true;
        });

    while (! hostDone.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    host.join();
}
