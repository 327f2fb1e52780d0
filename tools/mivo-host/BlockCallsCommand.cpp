#include "Commands.h"
#include "EditorWindow.h"
#include "HostSupport.h"
#include "XTools.h"

#if JUCE_LINUX
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#endif

// block-calls: what the host's audio thread calls of the heap, and of what may wait for another thread, inside
// blocks that carry a change of the host (none, one automated parameter, a move of "Preset"), as the call counter
// preloaded into mivo-host counts them (tests/host/interposer/CallCounter.c). JUCE's hosting side of processBlock
// is counted with the plug-in's, alike in every kind of block.
namespace
{
constexpr double countedSampleRate = 48000.0;
constexpr int countedBlockSize = 512;
constexpr int heldKey = 60;
constexpr double transportTempo = 120.0;
constexpr int maxCallKinds = 32;

using CallTally = std::array<juce::uint64, maxCallKinds>;

// The counter's two functions, looked up at run time: mivo-host runs without the counter too.
class CallCounter
{
public:
    CallCounter()
    {
        // The program's own scope, which the preloaded libraries are part of.
        if (program.open ({}))
        {
            begin = reinterpret_cast<BeginFunction> (program.getFunction ("mivo_calls_begin"));
            end = reinterpret_cast<EndFunction> (program.getFunction ("mivo_calls_end"));
        }

        if (begin == nullptr || end == nullptr)
            throw HostError ("block-calls needs the call counter: run mivo-host with LD_PRELOAD naming "
                             "libmivo-call-counter.so");

        const char* found[maxCallKinds] = {};
        unsigned long counts[maxCallKinds] = {};
        begin();
        const auto kinds = end (found, counts, maxCallKinds);

        if (kinds > maxCallKinds)
            throw HostError ("the call counter counts more kinds of call than block-calls can report");

        for (int i = 0; i < kinds; ++i)
            names.add (found[i]);
    }

    // Adds what this thread calls inside the work to the tally.
    template <typename Work>
    void count (CallTally& tally, Work&& work) const
    {
        const char* found[maxCallKinds];
        unsigned long counts[maxCallKinds];
        begin();
        work();
        end (found, counts, maxCallKinds);

        for (int i = 0; i < names.size(); ++i)
            tally[(size_t) i] += counts[i];
    }

    juce::var describe (const CallTally& tally) const
    {
        auto* calls = new juce::DynamicObject();

        for (int i = 0; i < names.size(); ++i)
            calls->setProperty (names[i], (juce::int64) tally[(size_t) i]);

        return juce::var (calls);
    }

private:
    using BeginFunction = void (*)();
    using EndFunction = int (*) (const char**, unsigned long*, int);

    juce::DynamicLibrary program;
    BeginFunction begin = nullptr;
    EndFunction end = nullptr;
    juce::StringArray names;
};

// SCHED_FIFO, as a DAW runs its audio thread on Linux, where the system grants it: at a high priority, or at the
// highest that the user's limit allows.
void makeThisThreadRealtime()
{
#if JUCE_LINUX
    const auto lowest = sched_get_priority_min (SCHED_FIFO), highest = sched_get_priority_max (SCHED_FIFO);
    sched_param parameters{};
    parameters.sched_priority = lowest + (highest - lowest) * 8 / 10;

    if (pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0)
        return;

    rlimit limit{};

    if (getrlimit (RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && (int) limit.rlim_cur >= lowest)
    {
        parameters.sched_priority = juce::jmin ((int) limit.rlim_cur, parameters.sched_priority);
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);
    }
#endif
}

struct Scheduling
{
    juce::String policy = "unknown";
    int priority = 0;

    bool isRealtime() const { return policy == "SCHED_FIFO" || policy == "SCHED_RR"; }
};

Scheduling getThisThreadsScheduling()
{
    Scheduling scheduling;
#if JUCE_LINUX
    int policy = SCHED_OTHER;
    sched_param parameters{};

    if (pthread_getschedparam (pthread_self(), &policy, &parameters) == 0)
    {
        scheduling.policy = policy == SCHED_FIFO ? "SCHED_FIFO" : policy == SCHED_RR ? "SCHED_RR" : "SCHED_OTHER";
        scheduling.priority = parameters.sched_priority;
    }
#endif
    return scheduling;
}

// A block that carries a change of the host, or none, and the blocks after it, each counted on its own.
struct CountedRound
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float value = 0.0f;
    int blocksAfter = 0;
    CallTally changeBlock{}, after{};
    std::atomic<bool> done{ false };
};

// The host's audio thread: plays blocks at the pace of real time all the while, on a playing transport with a key
// held from the first block, and plays a round when one is handed to it.
class CountingAudioThread : private juce::Thread
{
public:
    CountingAudioThread (juce::AudioPluginInstance& pluginToPlay, const CallCounter& callCounter, bool realtime)
        : juce::Thread ("mivo-host audio")
        , plugin (pluginToPlay)
        , counter (callCounter)
        , wantsRealtime (realtime)
    {
        // Room for what the plug-in sends back, so that JUCE's host does not grow the buffer inside a block.
        midi.ensureSize (4096);
        playHead.info.setIsPlaying (true);
        playHead.info.setBpm (transportTempo);
        plugin.setPlayHead (&playHead);
    }

    ~CountingAudioThread() override
    {
        stop();
        plugin.setPlayHead (nullptr);
    }

    // Returns once the thread runs with the priority it could have.
    void start()
    {
        startThread (juce::Thread::Priority::normal);

        while (! scheduled.load())
            runMessageLoop (1);
    }

    void stop()
    {
        // No time limit: a thread that has not stopped in time is killed, and that aborts the host.
        signalThreadShouldExit();
        notify();
        stopThread (-1);
    }

    // Plays the round from the next block on, while the host's messages go on.
    void play (CountedRound& round)
    {
        pending = &round;

        while (! round.done.load())
            runMessageLoop (1);
    }

    const Scheduling& getScheduling() const { return scheduling; }
    float getPeak() const { return peak.load(); }
    juce::int64 getBlockCount() const { return blocks.load(); }

private:
    void run() override
    {
        if (wantsRealtime)
            makeThisThreadRealtime();

        scheduling = getThisThreadsScheduling();
        scheduled = true;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            if (auto* round = pending.exchange (nullptr))
                playRound (*round, start);
            else
                playBlock (nullptr);

            waitForNextBlock (start);
        }
    }

    void playRound (CountedRound& round, double start)
    {
        // As a host's automation does: set before the block, which hands it to the plug-in.
        if (round.parameter != nullptr)
            round.parameter->setValueNotifyingHost (round.value);

        playBlock (&round.changeBlock);

        for (int i = 0; i < round.blocksAfter; ++i)
        {
            waitForNextBlock (start);
            playBlock (&round.after);
        }

        round.done = true;
    }

    void playBlock (CallTally* tally)
    {
        playHead.info.setTimeInSamples (position);
        playHead.info.setPpqPosition ((double) position / countedSampleRate * transportTempo / 60.0);
        midi.clear();

        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, heldKey, (juce::uint8) 100), 0);

        buffer.clear();

        if (tally != nullptr)
            counter.count (*tally, [this] { plugin.processBlock (buffer, midi); });
        else
            plugin.processBlock (buffer, midi);

        peak = juce::jmax (peak.load(), buffer.getMagnitude (0, countedBlockSize));
        position += countedBlockSize;
        ++blocks;
    }

    void waitForNextBlock (double start) const { waitForBlockAt (*this, start, position, countedSampleRate); }

    juce::AudioPluginInstance& plugin;
    const CallCounter& counter;
    const bool wantsRealtime;
    FixedPlayHead playHead;
    juce::AudioBuffer<float> buffer{ 2, countedBlockSize };
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    std::atomic<CountedRound*> pending{ nullptr };
    Scheduling scheduling;
    std::atomic<bool> scheduled{ false };
    std::atomic<float> peak{ 0.0f };
    std::atomic<juce::int64> blocks{ 0 };
};

// The threads a host processes on: a DAW's audio thread, and an offline bounce's, of normal priority.
struct ThreadPlan
{
    const char* name;
    bool realtime, offline;
};

constexpr ThreadPlan threadPlans[] = { { "realtime", true, false }, { "normal", false, true } };

// The presets that moves of "Preset" choose in turn: each by its own value, or by one a third of a step off it,
// which the plug-in rounds to it. None is the one a warm-up chose, and each differs from the one before.
constexpr struct
{
    int preset;
    float offset;
} presetMoves[] = { { 7, 0.0f },  { 19, 0.3f }, { 3, -0.3f },  { 12, 0.0f },
                    { 24, 0.0f }, { 1, 0.3f },  { 16, -0.3f }, { 9, 0.0f } };
constexpr int warmupPreset = 5;

constexpr float automationValues[] = { 0.2f, 0.8f, 0.35f, 0.65f, 0.5f, 0.9f, 0.1f, 0.75f };
constexpr float warmupAutomationValue = 0.6f;

enum class RoundKind
{
    plain,
    automation,
    preset
};

struct RoundChange
{
    RoundKind kind;
    float value = 0.0f;
    int preset = -1;
};

class BlockCallsSession
{
public:
    BlockCallsSession (juce::AudioPluginInstance& pluginToPlay, const CallCounter& callCounter,
                       juce::AudioProcessorParameter& automatedParameter, int roundsOfEachKind, int blocksAfterChange)
        : plugin (pluginToPlay)
        , counter (callCounter)
        , automated (automatedParameter)
        , presetParameter (*findParameter (pluginToPlay, "Preset"))
        , rounds (roundsOfEachKind)
        , blocksAfter (blocksAfterChange)
    {
    }

    juce::var measure (const ThreadPlan& plan)
    {
        plugin.setNonRealtime (plan.offline);
        plugin.prepareToPlay (countedSampleRate, countedBlockSize);
        juce::DynamicObject::Ptr report (new juce::DynamicObject());

        {
            CountingAudioThread audio (plugin, counter, plan.realtime);
            audio.start();
            waitUntilPluginIsQuiet (plugin);

            // What JUCE's host or the plug-in does the first time a thread meets a kind of change stays out of the
            // counts.
            for (const auto& change :
                 { RoundChange{ RoundKind::plain }, RoundChange{ RoundKind::automation, warmupAutomationValue },
                   presetChange (warmupPreset, 0.0f) })
                playRound (audio, change);

            juce::Array<juce::var> plain, automation, preset;

            for (int i = 0; i < rounds; ++i)
            {
                const auto& move = presetMoves[(size_t) i % std::size (presetMoves)];
                plain.add (playRound (audio, { RoundKind::plain }));
                automation.add (playRound (
                    audio, { RoundKind::automation, automationValues[(size_t) i % std::size (automationValues)] }));
                preset.add (playRound (audio, presetChange (move.preset, move.offset)));
            }

            const auto& scheduling = audio.getScheduling();
            report->setProperty ("policy", scheduling.policy);
            report->setProperty ("priority", scheduling.priority);
            report->setProperty ("realtime", scheduling.isRealtime());
            report->setProperty ("processMode", plan.offline ? "offline" : "realtime");
            report->setProperty ("peak", audio.getPeak());
            report->setProperty ("blocks", audio.getBlockCount());

            auto* kinds = new juce::DynamicObject();
            kinds->setProperty ("plain", plain);
            kinds->setProperty ("automation", automation);
            kinds->setProperty ("preset", preset);
            report->setProperty ("rounds", juce::var (kinds));
        }

        plugin.releaseResources();
        return juce::var (report.get());
    }

private:
    RoundChange presetChange (int preset, float offset) const
    {
        const auto lastPreset = plugin.getNumPrograms() - 1;
        const auto chosen = juce::jlimit (0, lastPreset, preset);
        return { RoundKind::preset, juce::jlimit (0.0f, 1.0f, ((float) chosen + offset) / (float) lastPreset), chosen };
    }

    // Plays the round and waits until the plug-in has told the host all it changed, so that a round starts where
    // the one before it has settled.
    juce::var playRound (CountingAudioThread& audio, const RoundChange& change)
    {
        CountedRound round;
        round.blocksAfter = blocksAfter;
        round.value = change.value;
        round.parameter = change.kind == RoundKind::automation ? &automated
                          : change.kind == RoundKind::preset   ? &presetParameter
                                                               : nullptr;
        audio.play (round);
        waitUntilPluginIsQuiet (plugin);

        if (change.kind == RoundKind::preset)
            awaitProgramOfPreset (plugin);

        juce::DynamicObject::Ptr result (new juce::DynamicObject());
        result->setProperty ("block", counter.describe (round.changeBlock));
        result->setProperty ("after", counter.describe (round.after));

        if (change.kind != RoundKind::plain)
            result->setProperty ("value", change.value);

        if (change.kind == RoundKind::preset)
        {
            result->setProperty ("preset", change.preset);
            result->setProperty ("program", plugin.getCurrentProgram());
        }

        return juce::var (result.get());
    }

    juce::AudioPluginInstance& plugin;
    const CallCounter& counter;
    juce::AudioProcessorParameter& automated;
    juce::AudioProcessorParameter& presetParameter;
    const int rounds, blocksAfter;
};

int runBlockCalls (const Arguments& args)
{
    const auto rounds = args.getInt ("rounds", 6, 1, 100);
    const auto blocksAfter = args.getInt ("after", 3, 0, 100);
    const auto showEditor = args.has ("editor");
    const CallCounter counter;

    if (showEditor)
        requireDisplay ("block-calls --editor");

    auto plugin = loadPlugin (args.positional (0), countedSampleRate, countedBlockSize);

    if (! setOutputChannels (*plugin, 2))
        throw HostError ("the plug-in refused stereo output");

    auto* automated = findParameter (*plugin, args.get ("automate", "Cutoff"));

    if (automated == findParameter (*plugin, "Preset"))
        throw HostError ("--automate must name a parameter other than Preset");

    std::unique_ptr<EditorWindow> window;

    if (showEditor)
    {
        window = std::make_unique<EditorWindow> (*plugin, std::nullopt);
        window->waitUntilShowing();
    }

    BlockCallsSession session (*plugin, counter, *automated, rounds, blocksAfter);
    auto* threads = new juce::DynamicObject();
    const juce::var threadsReport (threads);

    for (const auto& plan : threadPlans)
        threads->setProperty (plan.name, session.measure (plan));

    if (window != nullptr)
    {
        window.reset();
        // What the closed editor left for the message thread.
        runMessageLoopFor (0.1);
    }

    juce::DynamicObject::Ptr report (new juce::DynamicObject());
    report->setProperty ("editor", showEditor);
    report->setProperty ("automated", automated->getName (256));
    report->setProperty ("sampleRate", countedSampleRate);
    report->setProperty ("blockSize", countedBlockSize);
    report->setProperty ("blocksAfter", blocksAfter);
    report->setProperty ("threads", threadsReport);
    printJson (juce::var (report.get()));
    return 0;
}
}

const CommandSpec blockCallsCommand{
    "block-calls",
    { "BUNDLE.vst3" },
    "Counts what the host's audio thread calls of the heap and of what may wait (malloc, free, new, delete, mutex, "
    "rwlock, condition, semaphore and futex waits) inside blocks without a change, blocks in which the host "
    "automates one parameter and blocks that move \"Preset\", and in the blocks after each, while a key is held: "
    "on a real-time thread (SCHED_FIFO where granted) and on a normal one in offline mode, as a bounce runs. Prints "
    "the counts of every round as JSON. Needs the call counter preloaded: LD_PRELOAD=.../libmivo-call-counter.so.",
    {
        { "editor", "", "shows the plug-in's editor in a window of its own all the while (needs an X display)" },
        { "rounds", "N", "rounds of each kind counted on each thread, 1 to 100 (6)" },
        { "after", "BLOCKS", "blocks counted after each one that carries a change, 0 to 100 (3)" },
        { "automate", "NAME", "the parameter that the automation rounds set (Cutoff)" },
    },
    runBlockCalls,
};
