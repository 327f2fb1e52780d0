#include "Commands.h"
#include "HostSupport.h"

#include <memory>
#include <thread>

// sequence: host calls in a given order (programs, parameters, the "Preset" parameter, saves and restores), from the
// host's message thread or from a thread of its own, with or without blocks between them; then what the host reads,
// the state the plug-in saves and the sound it makes, against a second instance restored from that state.
namespace
{
// Blocks on the host's audio thread, each handing the host's parameter changes to the plug-in.
void processBlocks (juce::AudioPluginInstance& plugin, int count)
{
    runOnAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, StateSession::blockSize);
            juce::MidiBuffer midi;

            for (int i = 0; i < count; ++i)
            {
                buffer.clear();
                plugin.processBlock (buffer, midi);
            }
        });
}

struct Sequence
{
    juce::AudioPluginInstance& plugin;
    std::map<juce::String, juce::MemoryBlock> saved;

    void run (const juce::String& step)
    {
        const auto verb = step.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = step.fromFirstOccurrenceOf (" ", false, false).trim();

        if (verb == "program")
            plugin.setCurrentProgram (parseInt (rest, "program", 0, plugin.getNumPrograms() - 1));
        else if (verb == "preset")
            setParameter ("Preset", (float) parseInt (rest, "preset", 0, plugin.getNumPrograms() - 1) /
                                        (float) (plugin.getNumPrograms() - 1));
        else if (verb == "set")
            setParameter (rest.upToFirstOccurrenceOf ("=", false, false).trim(),
                          (float) parseNumber (rest.fromFirstOccurrenceOf ("=", false, false), step, 0.0, 1.0));
        else if (verb == "save")
            saved[rest] = getComponentState (plugin);
        else if (verb == "restore")
            setComponentState (plugin, savedState (rest));
        else if (verb == "blocks")
            processBlocks (plugin, parseInt (rest, "blocks", 0, 10000));
        else
            throw HostError ("unknown step \"" + step + "\" (mivo-host sequence --help lists the steps)");
    }

    void setParameter (const juce::String& name, float value)
    {
        findParameter (plugin, name)->setValueNotifyingHost (value);
    }

    const juce::MemoryBlock& savedState (const juce::String& name) const
    {
        const auto found = saved.find (name);

        if (found == saved.end())
            throw HostError ("nothing was saved as " + name);

        return found->second;
    }
};

// Runs the steps on the host's message thread, or on a thread of their own while the message thread keeps going.
void runSteps (Sequence& sequence, const juce::StringArray& steps, bool onOwnThread, int blocksBetween)
{
    const auto runAll = [&]
    {
        for (const auto& step : steps)
        {
            {
                // JUCE's hosting hands a change from another thread to the plug-in's controller only on its message
                // thread, and reads every value back from there when the plug-in asks it to: between the two it
                // would put the old value back over its own change. A host's thread holds its message thread
                // while it makes one.
                const std::unique_ptr<juce::MessageManagerLock> holdMessageThread (
                    onOwnThread ? new juce::MessageManagerLock() : nullptr);

                // Each call reaches the plug-in before the next, as a host's calls from one thread do.
                sequence.run (step);
                deliverHostChanges (sequence.plugin);
            }

            if (blocksBetween > 0)
                processBlocks (sequence.plugin, blocksBetween);
        }
    };

    if (! onOwnThread)
    {
        runAll();
        return;
    }

    std::exception_ptr failure;
    std::atomic<bool> done{ false };
    std::thread host (
        [&]
        {
            try
            {
                runAll();
            }
            catch (...)
            {
                failure = std::current_exception();
            }

            done = true;
        });

    while (! done.load())
        runMessageLoop (5);

    host.join();

    if (failure != nullptr)
        std::rethrow_exception (failure);
}

int runSequence (const Arguments& args)
{
    const auto bundle = args.positional (0);
    const auto from = args.get ("from", "message");

    if (from != "message" && from != "host")
        throw HostError ("--from must be message or host");

    auto plugin = StateSession::loadPrepared (bundle);
    // The transport of the blocks: stopped, or playing. While it plays, JUCE's wrapper hands a parameter the host
    // sets on to the plug-in only with the next block.
    FixedPlayHead transport;
    transport.info.setIsPlaying (args.has ("playing"));
    transport.info.setBpm (120.0);
    transport.info.setPpqPosition (0.0);
    plugin->setPlayHead (&transport);
    Sequence sequence{ *plugin, {} };
    runSteps (sequence, args.getAll ("step"), from == "host", args.getInt ("blocks-between", 0, 0, 1000));

    auto* result = new juce::DynamicObject();
    result->setProperty ("atOnce", StateSession::readBack (*plugin));
    waitUntilPluginIsQuiet (*plugin);
    awaitProgramOfPreset (*plugin);
    result->setProperty ("settled", StateSession::readBack (*plugin));

    // The sound of the sequence against the sound of its saved state, both on a stopped transport.
    plugin->setPlayHead (nullptr);
    const auto state = getComponentState (*plugin);
    auto reference = StateSession::loadPrepared (bundle);
    setComponentState (*reference, state);
    const auto renderSamples = (int) StateSession::sampleRate;
    const auto heard = renderHeldKey (*plugin, StateSession::key, renderSamples, StateSession::blockSize, false);
    const auto expected = renderHeldKey (*reference, StateSession::key, renderSamples, StateSession::blockSize, false);
    result->setProperty ("peak", heard.getMagnitude (0, renderSamples));
    result->setProperty ("largestDifference", largestDifference (heard, expected));

    waitUntilPluginIsQuiet (*plugin);
    result->setProperty ("afterRender", StateSession::readBack (*plugin));

    reference->releaseResources();
    plugin->releaseResources();
    printJson (juce::var (result));
    return 0;
}
}

const CommandSpec sequenceCommand{
    "sequence",
    { "BUNDLE.vst3" },
    "Makes host calls in the order given, then prints what the host reads at once and once the plug-in has told it "
    "everything (every parameter, the program, the state), and how far the sound of a held key differs from that "
    "of a second instance restored from the state, as JSON.",
    {
        { "step", "STEP",
          "one step, in order (repeatable): program N | preset N | set NAME=VALUE | save NAME | "
          "restore NAME | blocks N" },
        { "from", "message|host",
          "the thread that makes the calls: the host's message thread or one of its own "
          "(message)" },
        { "blocks-between", "N", "blocks the audio thread processes after every step, 0 to 1000 (0)" },
        { "playing", "", "the transport plays during the blocks" },
    },
    runSequence,
};
