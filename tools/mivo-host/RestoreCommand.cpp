#include "Commands.h"
#include "HostSupport.h"

// restore: saves a state, moves the parameters, restores the saved state through the VST3 component and reads
// everything back at once, as a DAW does when it loads a project into a running instance.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// One key keeps the output below the limiter's ceiling, so a render leaves nothing behind in the output stage.
constexpr int key = 60;

std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const juce::String& bundle)
{
    auto plugin = loadPlugin (bundle, sampleRate, blockSize);

    if (! setOutputChannels (*plugin, 2))
        throw HostError ("the plug-in refused stereo output");

    plugin->setNonRealtime (false);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

void processSilence (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

// Lets the values the host set reach the plug-in with a block, and what the plug-in then tells the host reach it,
// until a block changes nothing more.
void settle (juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 50; ++i)
    {
        const auto before = getComponentState (plugin);
        processSilence (plugin, 1);
        waitUntilPluginIsQuiet (plugin);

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

// What the host reads from the plug-in: every parameter's normalised value and text, the program, the state.
juce::var readBack (juce::AudioPluginInstance& plugin)
{
    auto* values = new juce::DynamicObject();
    auto* texts = new juce::DynamicObject();

    for (auto* parameter : plugin.getParameters())
    {
        if (isOwnParameter (*parameter))
        {
            values->setProperty (parameter->getName (256), parameter->getValue());
            texts->setProperty (parameter->getName (256), parameter->getCurrentValueAsText());
        }
    }

    const auto state = getComponentState (plugin);
    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("values", juce::var (values));
    result->setProperty ("texts", juce::var (texts));
    result->setProperty ("program", plugin.getCurrentProgram());
    result->setProperty ("state", juce::String::toHexString (state.getData(), (int) state.getSize(), 0));
    return juce::var (result.get());
}

int runRestore (const Arguments& args)
{
    const auto bundle = args.positional (0);
    const auto renderSamples = args.getInt ("render", 0, 0, (int) (60.0 * sampleRate));
    const auto into = args.get ("into", "same");

    if (into != "same" && into != "second")
        throw HostError ("--into must be same or second");

    auto source = loadPrepared (bundle);
    applySettings (*source, args, "save");
    const auto saved = getComponentState (*source);

    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("saved", readBack (*source));

    juce::AudioBuffer<float> reference;

    if (renderSamples > 0)
    {
        source->reset();
        reference = renderHeldKey (*source, key, renderSamples, blockSize, true);
        // The key's tail dies away before the instance is moved on.
        processSilence (*source, (int) (3.0 * sampleRate) / blockSize);
        settle (*source);
    }

    std::unique_ptr<juce::AudioPluginInstance> second;

    if (into == "second")
        second = loadPrepared (bundle);

    auto& target = second != nullptr ? *second : *source;
    applySettings (target, args, "move");
    result->setProperty ("moved", readBack (target));

    // No message is pumped and no block runs between the restore and what follows it.
    setComponentState (target, saved);
    result->setProperty ("restored", readBack (target));

    if (renderSamples > 0)
    {
        const auto restored = renderHeldKey (target, key, renderSamples, blockSize, true);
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
