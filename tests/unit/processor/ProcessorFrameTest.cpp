/*
 * Tests the Mivo1 processor through its public and test-access interfaces: the parameter table,
 * the fallbacks for bad prepare arguments, bus layouts, how the float seed parameter maps to the
 * integer seed, and the clamping and notifying of the pad-map setters. Many tests call from a
 * second thread while the message thread is blocked in a join, or is pumped by the MessageLoop
 * helpers. This checks that program changes, preset moves and state restores are in place when the
 * call returns, and that deferred work still arrives in the order it was asked for.
 */
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UserPresets.h"
#include "ProcessorTestAccess.h"

#include "MessageLoop.h"
#include "ParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using ParameterValues::parameterOf;
using ParameterValues::realValue;
using ParameterValues::setRealValue;

namespace
{
// Counts the host notifications that say non-parameter state changed.
struct HostNotifications : juce::AudioProcessorListener
{
    // Registers itself in the constructor and unregisters in the destructor, so it must not
    // outlive the processor it watches.
    explicit HostNotifications (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Parameter changes go to the empty override above, so only non-parameter changes such as
        // masks, scale, direction and identity raise the count.
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    int count = 0;
};
}

TEST (ParameterLayout, TableOfIdsNamesRangesAndDefaults)
{
    struct Row
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
    };

    // Rows are in the same order as getParameters(): row i is checked against parameter i, so
    // reordering the layout fails this test.
    const Row rows[] = {
        { "division", "Division", 0, 3, 1, 1, 2 },       { "divisionModifier", "Division Feel", 0, 2, 1, 1, 0 },
        { "density", "Density", 0, 1, 0.001f, 1, 0.5f }, { "leap", "Leap", 0, 1, 0.001f, 1, 0 },
        { "rhythm", "Rhythm", 0, 1, 0.001f, 1, 0 },      { "oscillator", "Oscillator", 0, 3, 1, 1, 0 },
        { "cutoff", "Cutoff", 0, 1, 0.001f, 1, 0.5f },   { "decay", "Decay", 0.02f, 2.0f, 0.001f, 0.35f, 0.32f },
        { "seed", "Seed", 1, 999999999.0f, 1, 1, 1 },    { "volume", "Volume", 0, 1, 0.001f, 1, 0.794f },
        { "preset", "Preset", 0, 24, 1, 1, 0 },
    };

    Mivo1AudioProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto& row = rows[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->paramID, juce::String (row.id));
        EXPECT_EQ (param->getName (100), row.name);
        EXPECT_EQ (param->getVersionHint(), 1);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        // getDefaultValue() is normalised to 0..1, so it is mapped back to the real range before
        // being compared with the row's default.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue, 1.0e-3f) << row.id;
    }

    // getText takes a normalised value: 1.0 is the top preset, index 24, named "Sediment", and 0.0
    // is the first division.
    EXPECT_EQ (parameterOf (processor, "preset").getText (1.0f, 100), "Sediment");
    EXPECT_EQ (parameterOf (processor, "division").getText (0.0f, 100), "1/2");
    EXPECT_EQ (parameterOf (processor, "oscillator").getText (1.0f, 100), "Square");
}

TEST (ProcessorFrame, IdentityAndLifecycleFallbacks)
{
    Mivo1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Mivo1");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.018);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 25);
    EXPECT_EQ (processor.getBusCount (true), 0);
    // There are no input buses and a single output bus.
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    struct Case
    {
        double rate;
        int block;
        double expectedRate;
        int expectedBlock;
    };

    // A rate that is not a positive finite number falls back to 44100. The block size is clamped
    // to 1..4096 on its own, so 0 and -5 become 1, 99999 becomes 4096, and a NaN rate still keeps
    // block 64.
    const Case cases[] = {
        { 48000.0, 512, 48000.0, 512 },
        { 0.0, 0, 44100.0, 1 },
        { -1.0, 99999, 44100.0, 4096 },
        { std::numeric_limits<double>::quiet_NaN(), 64, 44100.0, 64 },
        { std::numeric_limits<double>::infinity(), -5, 44100.0, 1 },
    };

    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.rate, c.block);
        EXPECT_DOUBLE_EQ (ProcessorTestAccess::preparedSampleRate (processor), c.expectedRate) << c.rate;
        EXPECT_EQ (ProcessorTestAccess::preparedBlockSize (processor), c.expectedBlock) << c.block;
    }
}

TEST (ProcessorFrame, BusLayoutsMonoAndStereoOnly)
{
    Mivo1AudioProcessor processor;

    // Only mono and stereo outputs are accepted; a disabled output bus is rejected like the
    // multichannel sets.
    for (const auto& [set, supported] :
         { std::pair{ juce::AudioChannelSet::mono(), true }, std::pair{ juce::AudioChannelSet::stereo(), true },
           std::pair{ juce::AudioChannelSet::quadraphonic(), false },
           std::pair{ juce::AudioChannelSet::create5point1(), false },
           std::pair{ juce::AudioChannelSet::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), supported) << set.getDescription();
    }
}

TEST (SeedParameter, FollowsTheParameterWithinItsPrecision)
{
    Mivo1AudioProcessor processor;
    // setSeed clamps to 1..999999999, so 0 becomes 1 and 1000000000 becomes 999999999.
    processor.getPatchModel().setSeed (0);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 1);
    processor.getPatchModel().setSeed (1000000000);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 999999999);

    processor.getPatchModel().setSeed (5000);
    EXPECT_EQ (realValue (processor, "seed"), 5000.0f);
    setRealValue (processor, "seed", 777.0f);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 777);

    // The parameter's float cannot hold every seed: the exact seed counts while the parameter holds the value it
    // set, also when the host hands that value back; any other value is the seed it stands for.
    auto& seed = parameterOf (processor, "seed");
    // 123456789 cannot be held exactly by the parameter's float, so the normalised value it
    // reports converts back to a neighbouring integer, yet the model keeps the exact seed.
    processor.getPatchModel().setSeed (123456789);
    const auto told = seed.getValue();
    EXPECT_EQ (processor.getPatchModel().getSeed(), 123456789);
    EXPECT_NE (juce::roundToInt (seed.convertFrom0to1 (told)), 123456789) << "the float holds a neighbour";
    // The host handing back exactly the value it was told keeps the exact seed, not the rounded
    // neighbour.
    seed.setValueNotifyingHost (told);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 123456789);

    // The smallest step up is a different value, so the seed becomes whatever
    // seedFromParameterValue makes of its real value.
    const auto next = std::nextafter (told, 1.0f);
    seed.setValueNotifyingHost (next);
    EXPECT_EQ (processor.getPatchModel().getSeed(), seedFromParameterValue (seed.convertFrom0to1 (next)));
    // Going back to the first normalised value yields 123456789 again, not the neighbour the float
    // alone would round to.
    seed.setValueNotifyingHost (told);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 123456789) << "the value it stands for, back in the parameter";
    seed.setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 999999999);
}

TEST (SeedParameter, SeedTextAndStateKeepToTheSeedsRangeAtEveryNormalisedValue)
{
    // The float of the parameter holds 1000000000 at the top of the range.
    struct Case
    {
        float normalised;
        int seed;
    };

    // A normalised n gives about n times 1e9, clamped to 1..999999999. For example 0.25 gives
    // 250000000, 0 gives 1 rather than 0, and 1.0 gives 999999999 even though the float holds 1e9.
    const Case cases[] = {
        { 0.0f, 1 },         { 0.25f, 250000000 },       { 0.5f, 500000000 },
        { 0.9f, 900000000 }, { 0.99999994f, 999999936 }, { 1.0f, 999999999 },
    };

    for (const auto& c : cases)
    {
        Mivo1AudioProcessor processor;
        auto& parameter = parameterOf (processor, "seed");
        parameter.setValueNotifyingHost (c.normalised);

        EXPECT_EQ (processor.getPatchModel().getSeed(), c.seed) << c.normalised;
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (c.seed)) << c.normalised;

        // The state is checked in two places, the root's "seed" attribute and the parameter's own
        // child entry, and both must hold the clamped integer seed.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("seed"), c.seed) << c.normalised;

        const auto* entry = xml->getChildByAttribute ("id", "seed");
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getDoubleAttribute ("value"), (double) c.seed) << c.normalised;
    }

    // The text conversion clamps in the same way as setSeed.
    EXPECT_EQ (seedValueToText (1000000000), "999999999");
    EXPECT_EQ (seedValueToText (0), "1");
}

TEST (PadMapSetters, StoreClampAndNotifyOnlyRealChanges)
{
    Mivo1AudioProcessor processor;
    HostNotifications notifications (processor);

    // A zero mask becomes 1, so the root bit stays set; the full mask is cut down to the bits in
    // 0x1FFFFFFFFFFFF.
    processor.getPatchModel().setAboveGridMask (0);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMask (1));
    processor.getPatchModel().setAboveGridMask (~PadMask (0));
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMask (0x1FFFFFFFFFFFF));
    // Setting 0 gave the root-only map the preset already had, so it did not notify; only the full
    // mask counted. Repeating the full mask adds nothing.
    EXPECT_EQ (notifications.count, 1); // preset 0 already had the root-only map
    processor.getPatchModel().setAboveGridMask (~PadMask (0));
    EXPECT_EQ (notifications.count, 1);

    // Direction 5 clamps to 1. With direction 1, setPadEnabled writes to the below grid, so the
    // below mask gains one bit beside the root. The direction and the pad each notify once, giving
    // 3.
    processor.getPatchModel().setGridDirection (5);
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 1);
    processor.getPatchModel().setPadEnabled (1, 2, true);
    EXPECT_TRUE (processor.getPatchModel().isPadEnabled (1, 2));
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMask (1) | (PadMask (1) << 9));
    EXPECT_EQ (notifications.count, 3);

    // None of these notifies: (0,0) cannot be switched off, (7,0) is out of range and ignored, and
    // (1,2) is already on.
    processor.getPatchModel().setPadEnabled (0, 0, false);
    processor.getPatchModel().setPadEnabled (7, 0, true);
    processor.getPatchModel().setPadEnabled (1, 2, true);
    EXPECT_EQ (notifications.count, 3);
    EXPECT_FALSE (processor.getPatchModel().isPadEnabled (7, 0));
    EXPECT_TRUE (processor.getPatchModel().isPadEnabled (0, 0));

    // Scale 12 clamps to 7, which notifies once; setting 7 again does not.
    processor.getPatchModel().setScaleIndex (12);
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 7);
    processor.getPatchModel().setScaleIndex (7);
    EXPECT_EQ (notifications.count, 4);

    // The same identity twice notifies once. The name comparison is case-sensitive, so "night"
    // counts as a change.
    processor.getPatchModel().setUserPresetIdentity ("id-1", "Night");
    processor.getPatchModel().setUserPresetIdentity ("id-1", "Night");
    EXPECT_EQ (notifications.count, 5);
    juce::String id, name;
    EXPECT_TRUE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (id + name, "id-1Night");
    processor.getPatchModel().setUserPresetIdentity ("id-1", "night");
    EXPECT_EQ (notifications.count, 6);

    // Off the message thread the state still changes, but the host is not told.
    std::thread (
        [&]
        {
            processor.getPatchModel().setScaleIndex (2);
            processor.getPatchModel().setAboveGridMask (3);
        })
        .join();
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 2);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMask (3));
    EXPECT_EQ (notifications.count, 6);
}

// Whatever the host does next reads what the move set, on the message thread and on a host's thread while the
// message thread is busy (here: blocked in the join).
TEST (PresetParameter, AMoveIsInPlaceWhenTheCallReturnsOnAnyThread)
{
    // The message thread is blocked in the join below, yet the preset move must be complete before
    // setRealValue returns, including the preset's decay.
    Mivo1AudioProcessor processor;
    float decaySeen = 0.0f;
    std::thread (
        [&]
        {
            setRealValue (processor, "preset", 5.0f);
            decaySeen = realValue (processor, "decay");
        })
        .join();
    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), 5);
    EXPECT_FLOAT_EQ (decaySeen, 0.9f);

    // On the message thread the move also loads the preset's seed.
    setRealValue (processor, "preset", 9.0f);
    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), 9);
    EXPECT_EQ (processor.getPatchModel().getSeed(), getFactoryPreset (9).seed());
}

// The parameter tree records its values in the undo manager from the message thread's timer, so only that thread
// may clear it: a restore on a host's thread leaves the clearing to it.
TEST (StateRestore, FromAHostThreadClearsTheUndoHistoryOnlyOnTheMessageThread)
{
    Mivo1AudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    auto& undoManager = *processor.getParameterTree().undoManager;
    setRealValue (processor, "leap", 0.7f);
    // Waits until the message thread's timer has recorded the leap change in the undo manager.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return undoManager.canUndo(); }));

    // The restore from another thread must leave the undo history alone; clearing it is left to
    // deferred work on the message thread.
    std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }).join();
    EXPECT_TRUE (undoManager.canUndo());

    ProcessorTestAccess::runDeferredWork (processor);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST (HostPrograms, CallsFromAnyThread)
{
    Mivo1AudioProcessor processor;
    // Out-of-range indices clamp: 30 names program 24 and -3 names program 0.
    EXPECT_EQ (processor.getProgramName (30), "Sediment");
    EXPECT_EQ (processor.getProgramName (-3), "Default");

    // 26 clamps to the last program, 24.
    processor.setCurrentProgram (26);
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    processor.getPatchModel().setUserPresetIdentity ("u", "User");
    // Choosing the loaded program again does not reload it, so the user-preset identity just set
    // survives.
    processor.setCurrentProgram (24); // the same program: nothing happens
    juce::String id, name;
    EXPECT_TRUE (processor.getPatchModel().getUserPresetIdentity (id, name));

    // The message thread is blocked in the join; the program is in place when the host's call returns.
    int programSeen = -1;
    std::thread (
        [&]
        {
            // Loading a different program from a host thread is finished when the call returns,
            // and it clears the user-preset identity.
            processor.setCurrentProgram (3);
            programSeen = processor.getCurrentProgram();
        })
        .join();
    EXPECT_EQ (programSeen, 3);
    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), 3);
    EXPECT_FALSE (processor.getPatchModel().getUserPresetIdentity (id, name));
}

// A host thread chooses programs and sets a parameter right after each, while the message thread runs its loop.
TEST (HostPrograms, AProgramFromAHostThreadIsInPlaceWhenTheCallReturns)
{
    // Each case loads a program, then at once sets a parameter that the program also sets, to
    // check that deferred work from the load does not overwrite the later value.
    const struct
    {
        int program;
        const char* id;
        float value;
    } cases[] = {
        { 20, ParameterIds::leap, 0.77f },
        { 13, ParameterIds::density, 0.9f },
        { 5, ParameterIds::cutoff, 0.2f },
        { 24, ParameterIds::division, 0.0f },
    };

    struct Seen
    {
        int program, presetIndex, seed;
        float valueLater;
    };

    Mivo1AudioProcessor processor;
    std::vector<Seen> seen;
    std::atomic<bool> done{ false };
    std::thread host (
        [&]
        {
            for (const auto& c : cases)
            {
                processor.setCurrentProgram (c.program);
                Seen s{ processor.getCurrentProgram(), processor.getPatchModel().getCurrentPresetIndex(),
                        processor.getPatchModel().getSeed(), 0.0f };
                setRealValue (processor, c.id, c.value);
                // What the timer and the asynchronous update would do later, done on the message thread now.
                const auto ran = std::make_shared<std::atomic<bool>> (false);
                juce::MessageManager::callAsync (
                    [&processor, ran]
                    {
                        ProcessorTestAccess::runDeferredWork (processor);
                        *ran = true;
                    });
                waitUntil ([&] { return ran->load(); }, [] { std::this_thread::yield(); }, std::chrono::seconds (50));
                s.valueLater = realValue (processor, c.id);
                seen.push_back (s);
            }

            done = true;
        });

    // The main thread must pump messages, or the callAsync work never runs and the host thread
    // waits until it times out. It joins before asserting so that no thread outlives the locals it
    // captures.
    const auto hostDone = pumpMessagesUntil ([&] { return done.load(); }, 60000);
    host.join();
    ASSERT_TRUE (hostDone);
    ASSERT_EQ (seen.size(), std::size (cases));

    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE (cases[i].program);
        EXPECT_EQ (seen[i].program, cases[i].program);
        EXPECT_EQ (seen[i].presetIndex, cases[i].program);
        EXPECT_EQ (seen[i].seed, getFactoryPreset (cases[i].program).seed());
        EXPECT_FLOAT_EQ (seen[i].valueLater, cases[i].value);
    }
}

// While the message thread is blocked (it may be waiting for the host thread itself), the host threads give up
// waiting; what they asked for follows in the order they asked, and a change made on the message thread afterwards
// still comes last.
TEST (HostPrograms, ProgramsAndRestoresThatFollowLaterKeepTheOrderAskedFor)
{
    // A saved state whose current preset is factory preset 9, used to tell restores apart from
    // program changes by the preset index.
    juce::MemoryBlock stateOf9;
    {
        Mivo1AudioProcessor source;
        source.getPatchControl().forceLoadFactoryPreset (9);
        source.getStateInformation (stateOf9);
    }

    using Step = std::function<void (Mivo1AudioProcessor&)>;
    const Step program5 = [] (Mivo1AudioProcessor& p) { p.setCurrentProgram (5); };
    const Step program12 = [] (Mivo1AudioProcessor& p) { p.setCurrentProgram (12); };
    const Step restore9 = [&] (Mivo1AudioProcessor& p)
    { p.setStateInformation (stateOf9.getData(), (int) stateOf9.getSize()); };

    const struct
    {
        const char* label;
        std::vector<Step> hostSteps, messageSteps;
        int program, restores;
    } cases[] = {
        { "two programs", { program5, program12 }, {}, 12, 0 },
        { "a program, then a restore", { program5, restore9 }, {}, 9, 1 },
        { "a restore, then a program", { restore9, program5 }, {}, 5, 1 },
        { "a restore, then a program on the message thread", { restore9 }, { program5 }, 5, 1 },
        { "a program, then a restore on the message thread", { program5 }, { restore9 }, 9, 1 },
    };

    // One processor and host thread for each case, all at once: each call waits for the blocked message thread.
    std::vector<std::unique_ptr<Mivo1AudioProcessor>> processors;
    std::vector<std::thread> hosts;

    for (const auto& c : cases)
    {
        auto& processor = *processors.emplace_back (std::make_unique<Mivo1AudioProcessor>());
        hosts.emplace_back (
            [&c, &processor]
            {
                for (const auto& step : c.hostSteps)
                    step (processor);
            });
    }

    for (auto& host : hosts)
        host.join();

    // These run after the host steps were queued but before they are pumped. The expected results
    // make them come last, so restore9 then program5 on the message thread ends on 5.
    for (size_t i = 0; i < processors.size(); ++i)
        for (const auto& step : cases[i].messageSteps)
            step (*processors[i]);

    // What waited for the message thread arrives in its own time; anything still queued behind it comes next.
    pumpMessagesUntil (
        [&]
        {
            for (size_t i = 0; i < processors.size(); ++i)
                if (processors[i]->getPatchModel().getCurrentPresetIndex() != cases[i].program ||
                    processors[i]->getPatchControl().getStateRestoreCount() != cases[i].restores)
                    return false;
            return true;
        });
    pumpPostedMessages();

    for (size_t i = 0; i < processors.size(); ++i)
    {
        EXPECT_EQ (processors[i]->getCurrentProgram(), cases[i].program) << cases[i].label;
        EXPECT_EQ (processors[i]->getPatchModel().getCurrentPresetIndex(), cases[i].program) << cases[i].label;
        EXPECT_EQ (processors[i]->getPatchControl().getStateRestoreCount(), cases[i].restores) << cases[i].label;
    }
}

TEST (FactoryPresetLoading, EveryRowSetsItsMapsDirectionAndValues)
{
    Mivo1AudioProcessor processor;

    for (int index = 0; index < numFactoryPresets; ++index)
    {
        SCOPED_TRACE (index);
        processor.getPatchControl().forceLoadFactoryPreset (index);
        const auto& row = getFactoryPreset (index);

        EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), index);
        EXPECT_EQ (processor.getCurrentProgram(), index);
        EXPECT_EQ (processor.getPatchModel().getGridDirection(), row.below);
        EXPECT_EQ (processor.getPatchModel().getScaleIndex(), row.scale);
        EXPECT_EQ (processor.getPatchModel().getSeed(), row.seed());

        // The row's mask goes to the grid its direction names and the mirrored mask to the other,
        // each with the root bit forced on.
        const auto stored = row.mask | 1;
        const auto mirrored = mirrorGridMask (row.mask) | 1;
        EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), row.below ? mirrored : stored);
        EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), row.below ? stored : mirrored);

        const auto values = getFactoryPatch (index).values;
        for (int i = 0; i < ParameterIds::numPresetParameters; ++i)
        {
            const auto* id = ParameterIds::presetParameters[i];
            // The seed parameter holds large seeds only to its float precision.
            const auto tolerance = juce::String (id) == "seed" ? 8.0f : 1.0e-3f;
            EXPECT_NEAR (realValue (processor, id), values[(size_t) i], tolerance) << id;
        }
    }

    // One concrete row: preset 13 stores its mask below and mirrors it above.
    processor.getPatchControl().forceLoadFactoryPreset (13);
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMask (0x15AD));
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), mirrorGridMask (0x15AD) | 1);
}

TEST (FactoryPresetLoading, CurrentPresetIsNotReloadedUnlessForced)
{
    Mivo1AudioProcessor processor;
    processor.getPatchControl().forceLoadFactoryPreset (4);
    processor.getPatchModel().setUserPresetIdentity ("u", "User");
    processor.getPatchModel().setScaleIndex (0);

    // The host choosing the loaded program again, or moving "preset" to it, changes nothing.
    processor.setCurrentProgram (4);
    // Neither the program call nor the preset parameter reloads preset 4, so the user identity and
    // scale 0 stay.
    setRealValue (processor, "preset", 4.0f);
    juce::String id, name;
    EXPECT_TRUE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 0);

    // A forced load reloads even the current preset, clearing the identity and restoring the
    // preset's scale, 6.
    processor.getPatchControl().forceLoadFactoryPreset (4);
    EXPECT_FALSE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 6);
}

TEST (UserPresets, ApplyingOneSetsEverythingAndItsIdentity)
{
    Mivo1AudioProcessor processor;
    UserPresetData preset;
    // Values follow the order of the preset parameters: the first, 3, is read back as division and
    // the eighth, 1.5, as decay.
    preset.values = { 3, 1, 0.25f, 0.5f, 0.75f, 2, 0.1f, 1.5f, 0.3f, 4242 };
    preset.presetIndex = 17;
    preset.aboveMask = 0x7;
    preset.scale = 4;
    preset.seed = 4242;
    preset.belowMask = 0x9;
    preset.direction = 1;
    preset.userPresetId = "u-1";
    preset.userPresetName = "Mine";
    processor.getPatchControl().applyPatch (preset);

    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), 17);
    EXPECT_EQ (processor.getCurrentProgram(), 17);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMask (0x7));
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMask (0x9));
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 1);
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 4);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 4242);
    EXPECT_FLOAT_EQ (realValue (processor, "decay"), 1.5f);
    EXPECT_FLOAT_EQ (realValue (processor, "division"), 3.0f);

    juce::String id, name;
    EXPECT_TRUE (processor.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (id, "u-1");

    // Pumping lets any deferred work from applyPatch run; it must not move the preset index away
    // from 17.
    pumpMessagesFor (60);
    EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), 17);
}

TEST (PhraseExport, NoKeyHeldWritesNothing)
{
    Mivo1AudioProcessor processor;
    const auto file = juce::File::createTempFile (".mid");
    // With no key held there is nothing to export, so writeTo fails and creates no file.
    EXPECT_FALSE (processor.getPhraseExport().writeTo (file));
    EXPECT_FALSE (file.exists());
}
