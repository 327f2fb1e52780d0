#include "Processor/Mivo1AudioProcessor.h"

#include "FakeVst3Host.h"
#include "MessageLoop.h"
#include "ParameterValues.h"
#include "RealtimeThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using ParameterValues::parameterOf;

namespace
{
juce::MemoryBlock stateOfPreset (int index)
{
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (index);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

float presetValue (Mivo1AudioProcessor& processor, int index)
{
    return parameterOf (processor, ParameterIds::preset).convertTo0to1 ((float) index);
}

// A block on a thread of its own, as a host's audio thread runs one; `before` is what the host does in it first.
void runBlockOnAudioThread (Mivo1AudioProcessor& processor, const std::function<void()>& before)
{
    RealtimeThread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            before();
            processor.processBlock (buffer, midi);
        },
        RealtimeThread::WhenRefused::runAtNormalPriority);
    audio.join();
}

// The host's automation of a parameter, as JUCE's wrapper applies it at the start of a block: to the parameter,
// without a word to the edit controller.
void automate (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}
}

// Every way the whole patch changes, with a VST3 host's controller on the processor: the host's copy holds every
// value of the preset when the call returns, on any thread (JUCE's wrapper drops a host's move to a value its copy
// shows already), the host is told to read it, and never from inside one of its own calls, where it holds its lock.
TEST (HostController, HoldsEachPatchChangeAndHearsOfItOnlyOutsideItsCalls)
{
    const auto stateOf5 = stateOfPreset (5);

    using Change = std::function<void (Mivo1AudioProcessor&, FakeVst3Host&)>;
    const auto onHostThread = [] (Change change)
    {
        return [change] (Mivo1AudioProcessor& processor, FakeVst3Host& host)
        { std::thread ([&] { change (processor, host); }).join(); };
    };

    const Change program = [] (Mivo1AudioProcessor&, FakeVst3Host& host) { host.chooseProgram (5, numFactoryPresets); };
    const Change presetMove = [] (Mivo1AudioProcessor& processor, FakeVst3Host& host)
    { host.move (parameterOf (processor, ParameterIds::preset), presetValue (processor, 5)); };
    const Change restore = [&stateOf5] (Mivo1AudioProcessor& processor, FakeVst3Host& host)
    { host.call ([&] { processor.setStateInformation (stateOf5.getData(), (int) stateOf5.getSize()); }); };

    const struct
    {
        const char* label;
        Change change;
    } cases[] = {
        { "a program on the message thread", program },
        { "a program from a host thread", onHostThread (program) },
        { "the host moves Preset on the message thread", presetMove },
        { "the host moves Preset from its thread", onHostThread (presetMove) },
        { "Preset automated in a block",
          [] (Mivo1AudioProcessor& processor, FakeVst3Host& host)
          {
              auto& preset = parameterOf (processor, ParameterIds::preset);
              runBlockOnAudioThread (processor, [&] { host.automate (preset, presetValue (processor, 5)); });
          } },
        { "a restore on the message thread", restore },
        { "a restore from a host thread", onHostThread (restore) },
        { "the editor loads the preset", [] (Mivo1AudioProcessor& processor, FakeVst3Host&)
          { processor.getPatchControl().applyPatch (getFactoryPatch (5)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Mivo1AudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        FakeVst3Host host (processor, numFactoryPresets);
        pumpPostedMessages();
        const auto restartsBefore = host.restarts();

        c.change (processor, host);
        ASSERT_EQ (processor.getCurrentProgram(), 5);

        EXPECT_EQ (host.differences().joinIntoString (", "), "");
        EXPECT_EQ (host.readProgram (numFactoryPresets), 5);

        EXPECT_TRUE (pumpMessagesUntil ([&] { return host.restarts() > restartsBefore; })) << "the host was never told";
        EXPECT_EQ (host.differences().joinIntoString (", "), "");
        EXPECT_EQ (host.readProgram (numFactoryPresets), 5);
        EXPECT_EQ (host.callsBackInsideACall(), 0);
    }
}

// A preset goes into the host's copy as it lands, on any thread. A parameter the host moved since keeps the host's
// value there: while the transport runs, the move reaches the plug-in only in the next block.
TEST (HostController, AHostsMoveSinceAPresetKeepsInItsCopy)
{
    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    FakeVst3Host host (processor, numFactoryPresets);
    auto& preset = parameterOf (processor, ParameterIds::preset);
    auto& cutoff = parameterOf (processor, ParameterIds::cutoff);
    auto& leap = parameterOf (processor, ParameterIds::leap);
    pumpPostedMessages();

    // The message thread is held in the join: the copy can only come after the host's moves.
    std::thread (
        [&]
        {
            runBlockOnAudioThread (processor, [&] { host.automate (preset, presetValue (processor, 5)); });
            host.moveWhilePlaying (cutoff, 0.125f);
        })
        .join();
    host.move (leap, 0.875f);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return host.readProgram (numFactoryPresets) == 5; }));
    EXPECT_NEAR (host.read (cutoff), 0.125, 1.0e-6);
    EXPECT_NEAR (host.read (leap), 0.875, 1.0e-6);

    runBlockOnAudioThread (processor, [&] { automate (cutoff, 0.125f); });
    EXPECT_EQ (host.differences().joinIntoString (", "), "");
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (host.callsBackInsideACall(), 0);
}

// A change of the whole patch sets its parameters without their listeners: the host's and the editor's hear of it
// afterwards, never from inside the call, where the host may hold a lock (the preset moved is the host's own move).
TEST (HostController, NoChangeOfTheWholePatchCallsAParametersListeners)
{
    struct CountingListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index != presetIndex)
                ++calls;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++calls; }

        int presetIndex = -1;
        std::atomic<int> calls{ 0 };
    };

    const auto stateOf9 = stateOfPreset (9);
    const struct
    {
        const char* label;
        std::function<void (Mivo1AudioProcessor&)> change;
    } cases[] = {
        { "a program", [] (Mivo1AudioProcessor& p) { p.setCurrentProgram (9); } },
        { "a move of Preset",
          [] (Mivo1AudioProcessor& p) { automate (parameterOf (p, "preset"), presetValue (p, 9)); } },
        { "a restore",
          [&] (Mivo1AudioProcessor& p) { p.setStateInformation (stateOf9.getData(), (int) stateOf9.getSize()); } },
        { "a preset the editor loads",
          [] (Mivo1AudioProcessor& p) { p.getPatchControl().applyPatch (getFactoryPatch (9)); } },
    };

    for (const auto& c : cases)
    {
        for (const bool onHostThread : { false, true })
        {
            SCOPED_TRACE (juce::String (c.label) + (onHostThread ? " from a host thread" : " on the message thread"));
            Mivo1AudioProcessor processor;
            pumpPostedMessages();
            CountingListener listener;
            listener.presetIndex = parameterOf (processor, "preset").getParameterIndex();
            processor.addListener (&listener);

            if (onHostThread)
                std::thread ([&] { c.change (processor); }).join();
            else
                c.change (processor);

            EXPECT_EQ (listener.calls.load(), 0);
            EXPECT_EQ (processor.getCurrentProgram(), 9);
            processor.removeListener (&listener);
        }
    }
}
