#include "Commands.h"
#include "HostSupport.h"

// restore: saves a state, moves the parameters, restores the saved state through the VST3 component and reads
// everything back at once, as a DAW does when it loads a project into a running instance.
namespace
{
void processSilence (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (2, StateSession::blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

// Lets the values the host set reach the plug-in with a block, and what the plug-in then tells the host reach it,
// the program among them, until a block changes nothing more.
void settle (juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 50; ++i)
    {
        const auto before = getComponentState (plugin);
        processSilence (plugin, 1);
        waitUntilPluginIsQuiet (plugin);
        awaitProgramOfPreset (plugin);

        if (getComponentState (plugin) == before)
            return;
    }

    throw HostError ("the plug-in's state kept changing");
}

// --NAME-program N, then every --NAME PARAMETER=VALUE (normalised), in that order and at once, as a host does: a
// program sets every parameter.
void applySettings (juce::AudioPluginInstance& plugin, const Arguments& args, const juce::String& prefix)
{
    if (args.has (prefix + "-program"))
        chooseProgram (plugin, args.getInt (prefix + "-program", 0, 0, plugin.getNumPrograms() - 1));

    for (const auto& assignment : args.getAll (prefix))
    {
        if (! assignment.contains ("="))
            throw HostError ("--" + prefix + " needs NAME=VALUE: " + assignment);

        auto* parameter = findParameter (plugin, assignment.upToFirstOccurrenceOf ("=", false, false).trim());
        const auto value = parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false),
                                        "--" + prefix + " " + assignment, 0.0, 1.0);
        parameter->setValueNotifyingHost ((float) value);
    }

    settle (plugin);
}

int runRestore (const Arguments& args)
{
    const auto bundle = args.positional (0);
    const auto renderSamples = args.getInt ("render", 0, 0, (int) (60.0 * StateSession::sampleRate));
    const auto into = args.get ("into", "same");

    if (into != "same" && into != "second")
        throw HostError ("--into must be same or second");

    auto source = StateSession::loadPrepared (bundle);
    applySettings (*source, args, "save");
    const auto saved = getComponentState (*source);

    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("saved", StateSession::readBack (*source));

    juce::AudioBuffer<float> reference;

    if (renderSamples > 0)
    {
        source->reset();
        reference = renderHeldKey (*source, StateSession::key, renderSamples, StateSession::blockSize, true);
        // The key's tail dies away before the instance is moved on.
        processSilence (*source, (int) (3.0 * StateSession::sampleRate) / StateSession::blockSize);
        settle (*source);
    }

    std::unique_ptr<juce::AudioPluginInstance> second;

    if (into == "second")
        second = StateSession::loadPrepared (bundle);

    auto& target = second != nullptr ? *second : *source;
    applySettings (target, args, "move");
    result->setProperty ("moved", StateSession::readBack (target));

    // No message is pumped and no block runs between the restore and what follows it.
    setComponentState (target, saved);
    result->setProperty ("restored", StateSession::readBack (target));

    if (renderSamples > 0)
    {
        const auto restored = renderHeldKey (target, StateSession::key, renderSamples, StateSession::blockSize, true);
        result->setProperty ("referencePeak", reference.getMagnitude (0, renderSamples));
        result->setProperty ("restoredPeak", restored.getMagnitude (0, renderSamples));
        result->setProperty ("largestDifference", largestDifference (reference, restored));
    }

    target.releaseResources();
    printJson (juce::var (result.get()));
    return 0;
}
}

const CommandSpec restoreCommand{
    "restore",
    { "BUNDLE.vst3" },
    "Saves a state, moves the plug-in on, restores the saved state through the VST3 component and reads every "
    "parameter, the program and the state back at once, as a DAW loading a project does; prints all three as JSON.",
    {
        { "save-program", "N", "program to load before saving, 0 to 24" },
        { "save", "NAME=VALUE", "parameter to set (normalised, 0 to 1) before saving; repeatable" },
        { "move-program", "N", "program to load after saving" },
        { "move", "NAME=VALUE", "parameter to set after saving; repeatable" },
        { "into", "same|second", "restore into the same instance or a second one (same)" },
        { "render", "SAMPLES", "render a held key this long before saving and after restoring, 0 to 2880000 (0)" },
    },
    runRestore,
};
