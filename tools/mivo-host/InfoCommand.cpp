#include "Commands.h"

namespace
{
juce::var describeBuses (juce::AudioPluginInstance& plugin, bool isInput)
{
    juce::Array<juce::var> buses;

    for (int i = 0; i < plugin.getBusCount (isInput); ++i)
    {
        auto* bus = plugin.getBus (isInput, i);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", bus->getName());
        entry->setProperty ("layout", bus->getCurrentLayout().getDescription());
        entry->setProperty ("channels", bus->getNumberOfChannels());
        entry->setProperty ("enabled", bus->isEnabled());
        buses.add (juce::var (entry));
    }

    return buses;
}

juce::var describeParameter (juce::AudioProcessorParameter& parameter)
{
    auto* entry = new juce::DynamicObject();
    const auto defaultValue = parameter.getDefaultValue();
    entry->setProperty ("index", parameter.getParameterIndex());

    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        entry->setProperty ("id", hosted->getParameterID());

    entry->setProperty ("name", parameter.getName (256));
    entry->setProperty ("default", defaultValue);
    entry->setProperty ("value", parameter.getValue());
    entry->setProperty ("text", parameter.getCurrentValueAsText());
    entry->setProperty ("label", parameter.getLabel());
    entry->setProperty ("defaultText", parameter.getText (defaultValue, 256));

    auto* texts = new juce::DynamicObject();
    for (auto normalised : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        texts->setProperty (juce::String (normalised, 2), parameter.getText (normalised, 256));

    entry->setProperty ("texts", juce::var (texts));
    entry->setProperty ("automatable", parameter.isAutomatable());
    entry->setProperty ("steps", parameter.getNumSteps());
    return juce::var (entry);
}
}

int runInfo (const Arguments& args)
{
    args.allowOnly ({ "program" });
    juce::PluginDescription description;
    auto plugin = loadPlugin (args.positional (0, "bundle path"), 44100.0, 512, &description);

    if (args.has ("program"))
    {
        plugin->setCurrentProgram (args.getInt ("program", 0));
        letPluginSettle();
    }

    auto* info = new juce::DynamicObject();
    info->setProperty ("name", plugin->getName());
    info->setProperty ("vendor", description.manufacturerName);
    info->setProperty ("version", description.version);
    info->setProperty ("category", description.category);
    info->setProperty ("isInstrument", description.isInstrument);
    info->setProperty ("acceptsMidi", plugin->acceptsMidi());
    info->setProperty ("producesMidi", plugin->producesMidi());
    info->setProperty ("inputs", describeBuses (*plugin, true));
    info->setProperty ("outputs", describeBuses (*plugin, false));
    info->setProperty ("tailSeconds", plugin->getTailLengthSeconds());
    info->setProperty ("latencySamples", plugin->getLatencySamples());

    juce::Array<juce::var> parameters;
    for (auto* parameter : plugin->getParameters())
        parameters.add (describeParameter (*parameter));
    info->setProperty ("parameters", parameters);

    juce::Array<juce::var> programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));
    info->setProperty ("programs", programs);
    info->setProperty ("currentProgram", plugin->getCurrentProgram());

    printJson (juce::var (info));
    return 0;
}

namespace
{
juce::var describeState (const juce::MemoryBlock& state)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("size", (int) state.getSize());
    entry->setProperty ("hex", juce::String::toHexString (state.getData(), (int) state.getSize(), 0));

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        entry->setProperty ("xml", xml->toString (juce::XmlElement::TextFormat().singleLine()));

    return juce::var (entry);
}
}

int runState (const Arguments& args)
{
    args.allowOnly ({ "in", "out" });
    auto plugin = loadPlugin (args.positional (0, "bundle path"), 44100.0, 512);

    auto* result = new juce::DynamicObject();
    result->setProperty ("fresh", describeState (getComponentState (*plugin)));

    if (args.has ("in"))
    {
        setComponentState (*plugin, readFile (args.get ("in")));
        letPluginSettle();
        result->setProperty ("loaded", describeState (getComponentState (*plugin)));
    }

    if (args.has ("out"))
        writeFile (args.get ("out"), getComponentState (*plugin));

    printJson (juce::var (result));
    return 0;
}
