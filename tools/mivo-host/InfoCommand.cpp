/*
 * Implements the info and state commands, which load a VST3 plug-in and print what they find as
 * JSON. info may first choose a program, then gathers identity, buses, the parameters the plug-in
 * reports, the parameter table this host was built with, and the program list into one object.
 * state prints the component state as size, hex and, when it parses, XML, both fresh and after
 * loading a state file, and can save it. Each describe helper fills a juce::DynamicObject and
 * hands it to a var, which owns it by reference count.
 */
#include "Commands.h"
#include "HostSupport.h"

#include "Processor/ParameterTable.h"

#include <cmath>

namespace
{
// Makes one object per bus of the given direction, in bus order; a plug-in with no buses of that
// direction gives an empty array.
juce::var describeBuses (juce::AudioPluginInstance& plugin, bool isInput)
{
    juce::Array<juce::var> buses;

    for (int i = 0; i < plugin.getBusCount (isInput); ++i)
    {
        auto* bus = plugin.getBus (isInput, i);
        // The var made from this pointer at the end takes ownership, so the object is never
        // deleted here.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", bus->getName());
        entry->setProperty ("layout", bus->getCurrentLayout().getDescription());
        entry->setProperty ("channels", bus->getNumberOfChannels());
        entry->setProperty ("enabled", bus->isEnabled());
        buses.add (juce::var (entry));
    }

    return buses;
}

// Values, defaults and the sample points below are all normalised, from 0 to 1.
juce::var describeParameter (juce::AudioProcessorParameter& parameter)
{
    auto* entry = new juce::DynamicObject();
    // Read once, so that "default" and "defaultText" describe the same value.
    const auto defaultValue = parameter.getDefaultValue();
    entry->setProperty ("index", parameter.getParameterIndex());

    // Only hosted parameters carry an ID; for any other parameter the "id" property is absent.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        entry->setProperty ("id", hosted->getParameterID());

    entry->setProperty ("name", parameter.getName (256));
    entry->setProperty ("default", defaultValue);
    entry->setProperty ("value", parameter.getValue());
    entry->setProperty ("text", parameter.getCurrentValueAsText());
    entry->setProperty ("label", parameter.getLabel());
    entry->setProperty ("defaultText", parameter.getText (defaultValue, 256));

    auto* texts = new juce::DynamicObject();
    // Samples the value text at five points of the range, keyed with two decimals: 0.5 is stored
    // under "0.50" and 1.0 under "1.00".
    for (auto normalised : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        texts->setProperty (juce::String (normalised, 2), parameter.getText (normalised, 256));

    entry->setProperty ("texts", juce::var (texts));
    entry->setProperty ("automatable", parameter.isAutomatable());
    entry->setProperty ("steps", parameter.getNumSteps());
    return juce::var (entry);
}

// With all false, only the parameters isOwnParameter accepts are listed; --all sets it.
juce::var describeParameters (juce::AudioPluginInstance& plugin, bool all)
{
    juce::Array<juce::var> parameters;

    for (auto* parameter : plugin.getParameters())
        if (all || isOwnParameter (*parameter))
            parameters.add (describeParameter (*parameter));

    return parameters;
}

// Every enumerator has a case; a value outside them gives an empty string.
const char* kindName (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::choice:
            return "choice";
        case ParameterKind::real:
            return "real";
        case ParameterKind::integer:
            return "integer";
    }

    return "";
}

const char* textName (ValueText text)
{
    switch (text)
    {
        case ValueText::choice:
            return "choice";
        case ValueText::percent:
            return "percent";
        case ValueText::cutoff:
            return "cutoff";
        case ValueText::decay:
            return "decay";
        case ValueText::volume:
            return "volume";
        case ValueText::seed:
            return "seed";
    }

    return "";
}

// A row of the parameter table this host was built with; what the plug-in shows of it through VST3 is in
// "parameters". Without "choices" a choice's names are the programs.
juce::var describeRow (const ParameterRow& row)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", row.id);
    entry->setProperty ("name", row.name);
    entry->setProperty ("kind", kindName (row.kind));
    entry->setProperty ("minimum", row.range.minimum);
    entry->setProperty ("maximum", row.range.maximum);
    entry->setProperty ("interval", row.range.interval);
    entry->setProperty ("skew", row.range.skew);

    if (row.choices != nullptr)
    {
        juce::Array<juce::var> choices;

        // The names are read at indices 0 through range.maximum, so a maximum of 3 reads four
        // names, and row.choices must hold that many.
        for (int i = 0; i <= (int) row.range.maximum; ++i)
            choices.add (row.choices[i]);

        entry->setProperty ("choices", choices);
    }

    entry->setProperty ("default", row.defaultValue);
    entry->setProperty ("label", row.label);
    entry->setProperty ("text", textName (row.text));
    // JSON has no NaN, so a NaN fallback is printed as null.
    entry->setProperty ("fallback", std::isnan (row.fallback) ? juce::var() : juce::var (row.fallback));
    entry->setProperty ("shapesPhrase", row.shapesPhrase);
    entry->setProperty ("presetPlace", row.presetPlace);
    return juce::var (entry);
}

// One entry per row of parameterTable, in table order.
juce::var describeParameterTable()
{
    juce::Array<juce::var> rows;

    for (const auto& row : parameterTable)
        rows.add (describeRow (row));

    return rows;
}

// The plug-in is loaded at 44100 Hz with 512-sample blocks, and description receives the vendor,
// version and category printed below.
int runInfo (const Arguments& args)
{
    juce::PluginDescription description;
    auto plugin = loadPlugin (args.positional (0), 44100.0, 512, &description);

    // What follows reads the program's values at once, as a host does.
    if (const auto program = getProgram (*plugin, args); program >= 0)
        chooseProgram (*plugin, program);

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

    // The "all" option only widens this list; the table below is always complete.
    info->setProperty ("parameters", describeParameters (*plugin, args.has ("all")));
    info->setProperty ("parameterTable", describeParameterTable());

    juce::Array<juce::var> programs;
    // currentProgram is read after any program chosen above, so it reflects --program.
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));
    info->setProperty ("programs", programs);
    info->setProperty ("currentProgram", plugin->getCurrentProgram());

    printJson (juce::var (info));
    return 0;
}

// The hex has no separators between bytes, and "xml" appears only when getXmlFromBinary can parse
// the block.
juce::var describeState (const juce::MemoryBlock& state)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("size", (int) state.getSize());
    entry->setProperty ("hex", juce::String::toHexString (state.getData(), (int) state.getSize(), 0));

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        entry->setProperty ("xml", xml->toString (juce::XmlElement::TextFormat().singleLine()));

    return juce::var (entry);
}

// "fresh" is read straight after loading; with --in the file is loaded and read back as "loaded".
// --out saves last, so with both options it writes the loaded state.
int runState (const Arguments& args)
{
    auto plugin = loadPlugin (args.positional (0), 44100.0, 512);

    // The Ptr keeps the object alive while properties are set; the var made for printing shares
    // that ownership.
    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("fresh", describeState (getComponentState (*plugin)));

    if (args.has ("in"))
    {
        setComponentState (*plugin, readFile (args.get ("in")));
        // The wait comes before reading back, so "loaded" is taken only once
        // waitUntilPluginIsQuiet has returned.
        waitUntilPluginIsQuiet (*plugin);
        result->setProperty ("loaded", describeState (getComponentState (*plugin)));
    }

    if (args.has ("out"))
        writeFile (args.get ("out"), getComponentState (*plugin));

    printJson (juce::var (result.get()));
    return 0;
}
}

// Name, positional argument, description, options and run function, in the order CommandSpec takes
// them.
const CommandSpec infoCommand{
    "info",
    { "BUNDLE.vst3" },
    "Describes the plug-in: identity, buses, parameters and programs, and the parameter table this host was built "
    "with, as JSON.",
    {
        { "program", "N", "choose this program first" },
        { "all", "", "list every parameter, also the MIDI controller ones JUCE's wrapper adds" },
    },
    runInfo,
};

const CommandSpec stateCommand{
    "state",
    { "BUNDLE.vst3" },
    "Shows the plug-in's state, fresh and after loading one, as JSON.",
    {
        { "in", "FILE", "load this state (as written by --out or by render --state-out)" },
        { "out", "FILE", "save the state" },
    },
    runState,
};
