#include "AllocationCounter.h"
#include "Platform/Platform.h"
#include "Processor/FactoryPresets.h"
#include "Processor/HostComponentHandler.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "ProcessorTestAccess.h"
#include "RealtimeThread.h"
#include "WaitUntil.h"

#include "ParameterValues.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using ParameterValues::parameterOf;
using ParameterValues::realValue;
using ParameterValues::setRealValue;

namespace
{
constexpr const char* noRealtimeThreads = "the system refuses threads of SCHED_FIFO priority here (no CAP_SYS_NICE "
                                          "and no rtprio limit), so no thread counts as an audio thread";

// What the host hears of the parameters, on whichever thread it hears it.
struct HostEars : juce::AudioProcessorListener
{
    explicit HostEars (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostEars() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::scoped_lock lock (mutex);
        heard.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    bool hasHeard (int index, float value)
    {
        const std::scoped_lock lock (mutex);
        return std::find (heard.begin(), heard.end(), std::pair (index, value)) != heard.end();
    }

    void forget()
    {
        const std::scoped_lock lock (mutex);
        heard.clear();
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::vector<std::pair<int, float>> heard;
};

// Holds the thread that armed it inside the first change of one parameter that thread makes (as a host called back
// from there might), until another thread releases it or ten seconds pass.
struct HoldInsideTheApply : juce::AudioProcessorValueTreeState::Listener
{
    HoldInsideTheApply (Mivo1AudioProcessor& p, const char* id)
        : tree (p.getParameterTree())
        , parameterId (id)
    {
        tree.addParameterListener (parameterId, this);
    }
    ~HoldInsideTheApply() override { tree.removeParameterListener (parameterId, this); }

    void armOnThisThread() { armedThread = std::this_thread::get_id(); }
    bool waitUntilHeld()
    {
        return waitUntil ([this] { return held.load(); });
    }
    void release() { released = true; }

    void parameterChanged (const juce::String&, float) override
    {
        if (armedThread.load() != std::this_thread::get_id())
            return;

        armedThread = std::thread::id();
        held = true;
        releasedInTime = waitUntil ([this] { return released.load(); });
    }

    juce::AudioProcessorValueTreeState& tree;
    const char* parameterId;
    std::atomic<std::thread::id> armedThread{};
    std::atomic<bool> held{ false }, released{ false }, releasedInTime{ false };
};

// JUCE's VST3 wrapper hands a host's value on to the processor like this.
void hostHandsOn (juce::RangedAudioParameter& parameter, float normalised)
{
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

// A VST3 host that hands everything on to the plug-in with its next block, as Ardour does. Its own edits and what
// the plug-in tells it, through its component handler or through JUCE's wrapper on the message thread, join one
// queue, of which a block hands on the last value of each parameter; the values the wrapper keeps of a change made
// on another thread come back from that block. The host's value of a parameter is the one it set or heard last.
struct QueueingHost : Steinberg::Vst::IComponentHandler, juce::AudioProcessorListener
{
    explicit QueueingHost (Mivo1AudioProcessor& p)
        : processor (p)
    {
        for (int i = 0; i < ParameterIds::numParameters; ++i)
            indexOfHostId[HostComponentHandler::hostIdOf (ParameterIds::all[i])] = i;

        processor.addListener (this);
        processor.setIComponentHandler (this);
    }
    ~QueueingHost() override { processor.removeListener (this); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** object) override
    {
        const auto known = Steinberg::FUnknownPrivate::iidEqual (asked, IComponentHandler::iid.toTUID()) ||
                           Steinberg::FUnknownPrivate::iidEqual (asked, FUnknown::iid.toTUID());
        *object = known ? this : nullptr;
        return known ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        set (indexOfHostId.at (id), (float) value);
        return Steinberg::kResultOk;
    }

    // JUCE's wrapper tells the host of a change on the message thread, keeps one made on another thread for the
    // block's outgoing values, and passes on nothing inside the host's own hand-on or restore.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (insideHostCall)
            return;

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            set (index, value);
            return;
        }

        const std::scoped_lock lock (mutex);
        kept[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            toldOfNewState = true;
    }

    // A value the host sets or hears of: it holds it, and hands it on with its next block.
    void set (int index, float value)
    {
        const std::scoped_lock lock (mutex);
        values[index] = value;
        queue.emplace_back (index, value);
    }

    void restore (const juce::MemoryBlock& state)
    {
        insideHostCall = true;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        insideHostCall = false;
    }

    // On the calling thread, the host's audio thread.
    void block()
    {
        std::map<int, float> handedOn;
        {
            const std::scoped_lock lock (mutex);

            for (const auto& [index, value] : queue)
                handedOn[index] = value;

            queue.clear();
        }

        insideHostCall = true;

        for (const auto& [index, value] : handedOn)
            hostHandsOn (*static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]), value);

        insideHostCall = false;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        const std::scoped_lock lock (mutex);

        for (const auto& [index, value] : kept)
            values[index] = value;

        kept.clear();
    }

    float valueOf (int index)
    {
        const std::scoped_lock lock (mutex);
        return values.count (index) != 0 ? values[index] : -1.0f;
    }

    Mivo1AudioProcessor& processor;
    std::map<Steinberg::Vst::ParamID, int> indexOfHostId;
    std::mutex mutex;
    std::map<int, float> values, kept;
    std::vector<std::pair<int, float>> queue;
    std::atomic<bool> toldOfNewState{ false };
    static inline thread_local bool insideHostCall = false;
};

juce::MemoryBlock saveState (Mivo1AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Where the processor differs from factory preset `index`, as text: empty when it holds every value of it.
juce::String differencesFromPreset (Mivo1AudioProcessor& processor, int index)
{
    const auto expected = getFactoryPatch (index);
    juce::String differences;

    for (int k = 0; k < ParameterIds::numPresetParameters; ++k)
    {
        const auto* id = ParameterIds::presetParameters[k];
        // The seed parameter holds large seeds only to its float precision.
        const auto tolerance = k == (int) ParameterIds::seedValueIndex ? 8.0f : 1.0e-3f;
        const auto actual = realValue (processor, id);

        if (std::abs (actual - expected.values[(size_t) k]) > tolerance)
            differences << id << " " << actual << " (not " << expected.values[(size_t) k] << "); ";
    }

    const auto compare = [&differences] (const char* what, juce::int64 actual, juce::int64 wanted)
    {
        if (actual != wanted)
            differences << what << " " << actual << " (not " << wanted << "); ";
    };

    compare ("preset", processor.getCurrentProgram(), index);
    compare ("current preset", processor.getPatchModel().getCurrentPresetIndex(), index);
    compare ("seed", processor.getPatchModel().getSeed(), expected.seed);
    compare ("scale", processor.getPatchModel().getScaleIndex(), expected.scale);
    compare ("direction", processor.getPatchModel().getGridDirection(), expected.direction);
    compare ("above", (juce::int64) processor.getPatchModel().getAboveGridMask(),
             (juce::int64) PadMasks::toStoredForm (expected.aboveMask));
    compare ("below", (juce::int64) processor.getPatchModel().getBelowGridMask(),
             (juce::int64) PadMasks::toStoredForm (expected.belowMask));
    return differences;
}

juce::String differencesBetween (Mivo1AudioProcessor& actual, Mivo1AudioProcessor& expected)
{
    juce::String differences;

    for (auto* id : ParameterIds::all)
        if (realValue (actual, id) != realValue (expected, id))
            differences << id << " " << realValue (actual, id) << " (not " << realValue (expected, id) << "); ";

    if (saveState (actual) != saveState (expected))
        differences << "the saved states differ";

    return differences;
}
}

//==============================================================================
// A host's audio thread moves "Preset" inside a block; the move must neither allocate nor wait there.
TEST (AudioThreadPresetMoves, AreAppliedByTheNextBlockWithoutAllocating)
{
    if (! RealtimeThread::isAllowed())
        GTEST_SKIP() << noRealtimeThreads;

    // The moves made inside one block, and the preset in place after the next one: the newest move counts.
    const struct
    {
        std::vector<int> moves;
        int preset;
    } blocks[] = { { { 9 }, 9 }, { { 20 }, 20 }, { { 3, 13 }, 13 }, { { 24 }, 24 }, { { 3, 24 }, 24 } };

    struct Seen
    {
        bool realtime = false;
        std::size_t allocations = 0;
        juce::String differences;
    };

    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::vector<Seen> seen;
    seen.reserve (std::size (blocks));

    RealtimeThread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            for (const auto& block : blocks)
            {
                Seen s;
                s.realtime = Platform::isRealtimeThread();
                {
                    const ScopedAllocationCounter allocations;

                    for (auto move : block.moves)
                        setRealValue (processor, ParameterIds::preset, (float) move);

                    processor.processBlock (buffer, midi);
                    s.allocations = allocations.getCount();
                }
                s.differences = differencesFromPreset (processor, block.preset);
                seen.push_back (s);
            }
        });
    audio.join();

    ASSERT_EQ (seen.size(), std::size (blocks));

    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE (blocks[i].preset);
        ASSERT_TRUE (seen[i].realtime);
        EXPECT_EQ (seen[i].allocations, 0u);
        EXPECT_EQ (seen[i].differences, "");
    }

    // The message thread's next tick changes nothing of it.
    ProcessorTestAccess::runDeferredWork (processor);
    EXPECT_EQ (differencesFromPreset (processor, 24), "");
}

// While a host's thread is inside a change of its own, the block does not wait for it: that thread takes the
// move in its turn, after its own change.
TEST (AudioThreadPresetMoves, ABlockNeverWaitsForAThreadThatApplies)
{
    if (! RealtimeThread::isAllowed())
        GTEST_SKIP() << noRealtimeThreads;

    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    HoldInsideTheApply hold (processor, ParameterIds::density);

    std::thread host (
        [&]
        {
            hold.armOnThisThread();
            processor.setCurrentProgram (5);
        });

    if (! hold.waitUntilHeld())
    {
        host.join();
        FAIL() << "the program change set no density";
    }

    std::atomic<bool> blockReturned{ false };
    std::size_t allocations = 0;
    RealtimeThread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            const ScopedAllocationCounter counter;
            setRealValue (processor, ParameterIds::preset, 20.0f);
            processor.processBlock (buffer, midi);
            allocations = counter.getCount();
            blockReturned = true;
        });

    const auto returnedWhileHeld = waitUntil ([&] { return blockReturned.load(); });
    hold.release();
    audio.join();
    host.join();

    EXPECT_TRUE (returnedWhileHeld) << "the block waited for the thread that applies";
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (differencesFromPreset (processor, 20), "");
}

//==============================================================================
// After a newer change of the whole patch the host hands back, with its next block, the values it was told
// before: they are late and change nothing, and the host is told the newer ones again. A value the plug-in never
// told is the host's own and is taken.
TEST (LateHandBacks, AreUndoneAndToldAgainWhileTheHostsOwnValuesAreTaken)
{
    constexpr int older = 5, newer = 9;

    juce::MemoryBlock stateOfNewer;
    {
        Mivo1AudioProcessor source;
        source.getPatchControl().forceLoadFactoryPreset (newer);
        stateOfNewer = saveState (source);
    }

    using Change = std::function<void (Mivo1AudioProcessor&)>;
    const struct
    {
        const char* label;
        Change change;
    } cases[] = {
        { "the host chooses a program", [] (Mivo1AudioProcessor& p) { p.setCurrentProgram (newer); } },
        { "a host's thread chooses a program",
          [] (Mivo1AudioProcessor& p) { std::thread ([&p] { p.setCurrentProgram (newer); }).join(); } },
        { "the editor loads a preset",
          [] (Mivo1AudioProcessor& p) { p.getPatchControl().forceLoadFactoryPreset (newer); } },
        { "the host restores a state", [&] (Mivo1AudioProcessor& p)
          { p.setStateInformation (stateOfNewer.getData(), (int) stateOfNewer.getSize()); } },
        { "the host moves Preset",
          [] (Mivo1AudioProcessor& p) { setRealValue (p, ParameterIds::preset, (float) newer); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Mivo1AudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        HostEars ears (processor);
        const auto& parameters = processor.getParameters();

        // What loading the older preset told the host: the values that it changed.
        std::vector<float> before, told;

        for (auto* parameter : parameters)
            before.push_back (parameter->getValue());

        processor.getPatchControl().forceLoadFactoryPreset (older);

        for (auto* parameter : parameters)
            told.push_back (parameter->getValue());

        c.change (processor);
        ASSERT_EQ (differencesFromPreset (processor, newer), "");
        std::vector<float> newerValues;

        for (auto* parameter : parameters)
            newerValues.push_back (parameter->getValue());

        // The audio thread: the host's next block hands back every value it was told before the change.
        auto& density = parameterOf (processor, ParameterIds::density);
        const auto ownDensity = density.convertTo0to1 (0.123f);
        std::vector<int> handedBack, notToldAgain;
        juce::String afterHandBack;
        float densityTaken = -1.0f;

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;

                for (int i = 0; i < parameters.size(); ++i)
                {
                    if (told[(size_t) i] != before[(size_t) i] && told[(size_t) i] != parameters[i]->getValue())
                    {
                        handedBack.push_back (i);
                        hostHandsOn (*static_cast<juce::RangedAudioParameter*> (parameters[i]), told[(size_t) i]);
                    }
                }

                ears.forget();
                processor.processBlock (buffer, midi);

                for (auto i : handedBack)
                    if (! ears.hasHeard (i, parameters[i]->getValue()))
                        notToldAgain.push_back (i);

                processor.processBlock (buffer, midi);
                afterHandBack = differencesFromPreset (processor, newer);

                hostHandsOn (density, ownDensity);
                processor.processBlock (buffer, midi);
                processor.processBlock (buffer, midi);
                densityTaken = density.getValue();
            });
        audio.join();

        EXPECT_GE (handedBack.size(), 6u);
        EXPECT_EQ (afterHandBack, "");
        EXPECT_EQ (notToldAgain, std::vector<int>()) << "parameters whose newer value the next block did not tell";
        EXPECT_EQ (densityTaken, ownDensity);

        // Nothing else moves with it, nor on the message thread's next tick.
        ProcessorTestAccess::runDeferredWork (processor);
        EXPECT_EQ (density.getValue(), ownDensity);

        for (int i = 0; i < parameters.size(); ++i)
        {
            if (parameters[i] != &density)
            {
                EXPECT_EQ (parameters[i]->getValue(), newerValues[(size_t) i]) << parameters[i]->getName (100);
            }
        }

        EXPECT_EQ (processor.getPatchModel().getCurrentPresetIndex(), newer);

        const auto blob = saveState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        const auto* savedDensity = xml->getChildByAttribute ("id", ParameterIds::density);
        ASSERT_NE (savedDensity, nullptr);
        EXPECT_NEAR (savedDensity->getDoubleAttribute ("value"), 0.123, 1.0e-6);
    }
}

//==============================================================================
// A host's thread makes two changes, one after the other, while the message thread is blocked (it may be waiting
// for that very thread) or busy applying a change of its own (it may be calling into the host): the later change
// wins, in the parameters and in the saved state, as when the same changes are made one by one on the message
// thread. On a blocked message thread they are in place when the calls return; a busy one applies them before it
// lets go, or on its next ticks.
TEST (HostThreadOrder, TheLaterOfTwoChangesWinsWhileTheMessageThreadIsBlockedOrBusy)
{
    juce::MemoryBlock editedState;
    {
        Mivo1AudioProcessor source;
        source.getPatchControl().forceLoadFactoryPreset (7);
        source.getPatchControl().setParameterValue (ParameterIds::density, 0.37f);
        source.getPatchModel().setAboveGridMask (0x1234567);
        source.getPatchModel().setScaleIndex (3);
        source.getPatchModel().setUserPresetIdentity ("3f2a", "Night Walk");
        editedState = saveState (source);
    }

    using Step = std::function<void (Mivo1AudioProcessor&)>;
    const Step restore = [&] (Mivo1AudioProcessor& p)
    { p.setStateInformation (editedState.getData(), (int) editedState.getSize()); };
    const Step program = [] (Mivo1AudioProcessor& p) { p.setCurrentProgram (12); };
    const Step edit = [] (Mivo1AudioProcessor& p) { setRealValue (p, ParameterIds::leap, 0.66f); };
    // The seed has a copy of its own beside the parameter, which the saved state holds.
    const Step editSeed = [] (Mivo1AudioProcessor& p) { setRealValue (p, ParameterIds::seed, 4242.0f); };
    const Step movePreset = [] (Mivo1AudioProcessor& p) { setRealValue (p, ParameterIds::preset, 20.0f); };
    const Step moveBackToDefault = [] (Mivo1AudioProcessor& p) { setRealValue (p, ParameterIds::preset, 0.0f); };

    const struct
    {
        const char* label;
        Step first, second;
    } cases[] = {
        { "a restore, then an edit", restore, edit },
        { "a program, then an edit", program, edit },
        { "an edit, then a program", edit, program },
        { "a restore, then an edit of the seed", restore, editSeed },
        { "a move of Preset, then a restore", movePreset, restore },
        { "a restore, then a move of Preset to the preset loaded before", restore, moveBackToDefault },
    };

    // The message thread's own change when it is busy; it sets "density", where it is held.
    constexpr int messageThreadPreset = 3;

    for (const auto busy : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (busy ? " on a busy message thread" : " on a blocked one"));

            Mivo1AudioProcessor expected;

            if (busy)
                expected.getPatchControl().forceLoadFactoryPreset (messageThreadPreset);

            c.first (expected);
            c.second (expected);

            Mivo1AudioProcessor processor;
            HoldInsideTheApply hold (processor, ParameterIds::density);
            juce::MemoryBlock savedWhenTheCallsReturned;
            std::atomic<bool> hostDone{ false };

            std::thread host (
                [&]
                {
                    if (busy && ! hold.waitUntilHeld())
                        return;

                    c.first (processor);
                    c.second (processor);

                    if (! busy)
                        savedWhenTheCallsReturned = saveState (processor);

                    hostDone = true;
                    hold.release();
                });

            if (busy)
            {
                hold.armOnThisThread();
                processor.getPatchControl().forceLoadFactoryPreset (messageThreadPreset);
                EXPECT_TRUE (hold.held.load());
                EXPECT_TRUE (hold.releasedInTime.load()) << "the host's thread waited for the busy message thread";
            }

            host.join();
            ASSERT_TRUE (hostDone.load());

            if (! busy)
            {
                EXPECT_EQ (savedWhenTheCallsReturned, saveState (expected)) << "when the calls returned";
            }

            waitUntil ([&] { return saveState (processor) == saveState (expected); },
                       [&] { ProcessorTestAccess::runDeferredWork (processor); });

            // What waits for the message thread's ticks, if anything still does, changes nothing more.
            for (int tick = 0; tick < 3; ++tick)
                ProcessorTestAccess::runDeferredWork (processor);

            EXPECT_EQ (differencesBetween (processor, expected), "");
        }
    }
}

//==============================================================================
// A host chooses a program or restores a state on a thread of its own, then edits the seed. Everything it hears of
// the change it hands back with its next block, in the order it heard it, the last value of each parameter
// winning; until then its edit waits in the same queue. Whenever the edit lands, before or after the plug-in's
// message thread has had its turn, the host and the plug-in end up with it.
TEST (HostThreadOrder, AnEditAfterAProgramOrARestoreIsNotOvertakenByWhatThePluginTellsOfThemLater)
{
    juce::MemoryBlock stateOfProgram7;
    {
        Mivo1AudioProcessor source;
        source.setCurrentProgram (7);
        stateOfProgram7 = saveState (source);
    }

    enum class EditLands
    {
        beforeTheFirstBlock,
        afterTheFirstBlock,
        afterTheMessageThreadsTurn
    };

    using Change = std::function<void (QueueingHost&)>;
    const Change program = [] (QueueingHost& host) { host.processor.setCurrentProgram (3); };
    const Change restore = [&] (QueueingHost& host) { host.restore (stateOfProgram7); };

    const struct
    {
        const char* label;
        Change change;
        EditLands when;
    } cases[] = {
        { "a program, the edit before the first block", program, EditLands::beforeTheFirstBlock },
        { "a program, the edit after the first block", program, EditLands::afterTheFirstBlock },
        { "a program, the edit after the message thread's turn", program, EditLands::afterTheMessageThreadsTurn },
        { "a restore, the edit before the first block", restore, EditLands::beforeTheFirstBlock },
        { "a restore, the edit after the first block", restore, EditLands::afterTheFirstBlock },
        { "a restore, the edit after the message thread's turn", restore, EditLands::afterTheMessageThreadsTurn },
    };

    const auto onThreadOfItsOwn = [] (std::function<void()> work) { std::thread (std::move (work)).join(); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Mivo1AudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        QueueingHost host (processor);
        auto& seed = parameterOf (processor, ParameterIds::seed);
        const auto edited = seed.convertTo0to1 (4242.0f);

        const auto editOnce = [&, when = c.when] (EditLands now)
        {
            if (now == when)
                onThreadOfItsOwn ([&] { host.set (ParameterIds::seedIndex, edited); });
        };
        const auto block = [&] { onThreadOfItsOwn ([&] { host.block(); }); };

        onThreadOfItsOwn ([&] { c.change (host); });
        ASSERT_NE (seed.getValue(), edited);
        editOnce (EditLands::beforeTheFirstBlock);
        block();
        editOnce (EditLands::afterTheFirstBlock);

        // The message thread tells the host of the new state once it has told it everything else.
        ASSERT_TRUE (waitUntil ([&] { return host.toldOfNewState.load(); },
                                [&] { ProcessorTestAccess::runDeferredWork (processor); }));
        editOnce (EditLands::afterTheMessageThreadsTurn);

        for (int later = 0; later < 3; ++later)
            block();

        EXPECT_EQ (seed.getValue(), edited);
        EXPECT_EQ (host.valueOf (ParameterIds::seedIndex), edited);
        EXPECT_EQ (processor.getPatchModel().getSeed(), 4242);
    }
}

//==============================================================================
// JUCE holds a lock of the parameter while it tells the processor of a change, and a thread applying a change of
// the whole patch takes that lock to set the parameter: an edit on one host's thread while another thread applies
// must not wait for that apply. The apply takes the edit in its turn, after its own change.
TEST (HostThreadOrder, AnEditWhileAnotherThreadAppliesNeitherWaitsForItNorIsUndone)
{
    const struct
    {
        const char* id;
        float value;
    } edits[] = {
        { ParameterIds::density, 0.9f }, // shapes the phrase
        { ParameterIds::cutoff, 0.15f }, // only sounds
        { ParameterIds::seed, 4242.0f }, // has a copy of its own
        { ParameterIds::preset, 20.0f }, // a change of the whole patch itself
    };

    constexpr int program = 5;

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.id);
        Mivo1AudioProcessor expected;
        expected.setCurrentProgram (program);
        setRealValue (expected, e.id, e.value);

        // Held after "division", before the parameters edited here.
        auto processor = std::make_unique<Mivo1AudioProcessor>();
        auto hold = std::make_unique<HoldInsideTheApply> (*processor, ParameterIds::division);
        std::atomic<bool> applied{ false }, edited{ false };

        std::thread applying (
            [&]
            {
                hold->armOnThisThread();
                processor->setCurrentProgram (program);
                applied = true;
            });

        if (! hold->waitUntilHeld())
        {
            applying.join();
            FAIL() << "the program change set no division";
        }

        std::thread editing (
            [&]
            {
                setRealValue (*processor, e.id, e.value);
                edited = true;
            });

        const auto editReturnedWhileHeld = waitUntil ([&] { return edited.load(); });
        hold->release();

        if (! waitUntil ([&] { return applied.load() && edited.load(); }))
        {
            // The two threads wait for each other for good: they keep the processor.
            applying.detach();
            editing.detach();
            (void) hold.release();
            (void) processor.release();
            FAIL() << "the edit and the apply wait for each other";
        }

        applying.join();
        editing.join();
        EXPECT_TRUE (editReturnedWhileHeld) << "the edit waited for the other thread's apply";

        waitUntil ([&] { return saveState (*processor) == saveState (expected); },
                   [&] { ProcessorTestAccess::runDeferredWork (*processor); });
        EXPECT_EQ (differencesBetween (*processor, expected), "");
        hold.reset();
    }
}
