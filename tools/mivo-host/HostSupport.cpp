#include "HostSupport.h"

#include <iostream>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

Arguments::Arguments (const juce::StringArray& words, const juce::StringArray& flagNames)
{
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        if (! word.startsWith ("--"))
        {
            positionals.add (word);
            continue;
        }

        const auto name = word.substring (2);
        juce::String value = "1";

        if (! flagNames.contains (name))
        {
            if (i + 1 >= words.size())
                throw HostError ("option " + word + " needs a value");

            value = words[++i];
        }

        options.add (name);
        optionValues.add (value);
        values.set (name, value);
    }
}

juce::String Arguments::positional (int index, const char* what) const
{
    if (index >= positionals.size())
        throw HostError (juce::String ("missing ") + what);

    return positionals[index];
}

juce::String Arguments::get (const juce::String& name, const juce::String& fallback) const
{
    return has (name) ? values[name] : fallback;
}

juce::StringArray Arguments::getAll (const juce::String& name) const
{
    juce::StringArray all;

    for (int i = 0; i < options.size(); ++i)
        if (options[i] == name)
            all.add (optionValues[i]);

    return all;
}

double Arguments::getNumber (const juce::String& name, double fallback) const
{
    return has (name) ? parseNumber (get (name), "--" + name) : fallback;
}

int Arguments::getInt (const juce::String& name, int fallback) const
{
    const auto value = getNumber (name, fallback);

    if (value != std::floor (value))
        throw HostError ("--" + name + " must be a whole number");

    return (int) value;
}

void Arguments::allowOnly (const juce::StringArray& names) const
{
    for (const auto& option : options)
        if (! names.contains (option))
            throw HostError ("unknown option --" + option);
}

double parseNumber (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    if (trimmed.isEmpty() || end == start || *end != 0 || ! std::isfinite (value))
        throw HostError (what + ": not a number: " + text);

    return value;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize,
                                                       juce::PluginDescription* descriptionOut)
{
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath));

    if (! bundle.exists())
        throw HostError ("no such file or folder: " + bundle.getFullPathName());

    juce::VST3PluginFormat format;

    if (! format.fileMightContainThisPluginType (bundle.getFullPathName()))
        throw HostError ("not a VST3 bundle: " + bundle.getFullPathName());

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
        throw HostError ("no VST3 plug-in found in " + bundle.getFullPathName());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot load " + bundle.getFullPathName() + ": " + error);

    if (descriptionOut != nullptr)
        *descriptionOut = *descriptions[0];

    return instance;
}

void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void letPluginSettle()
{
    for (int i = 0; i < 8; ++i)
    {
        pumpMessages();
        juce::Thread::sleep (30);
    }

    pumpMessages();
}

bool setOutputChannels (juce::AudioPluginInstance& plugin, int channels)
{
    auto layout = plugin.getBusesLayout();

    if (layout.outputBuses.isEmpty())
        return false;

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (channels);
    return plugin.setBusesLayout (layout);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId)
{
    for (auto* parameter : plugin.getParameters())
    {
        if (parameter->getName (256).equalsIgnoreCase (nameOrId))
            return parameter;

        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == nameOrId)
                return parameter;
    }

    throw HostError ("no parameter named " + nameOrId);
}

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, component;
    plugin.getStateInformation (hostState);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* encoded = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (encoded->getAllSubText());

    return component;
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (hostState, blob);
    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock readFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw HostError ("cannot read " + file.getFullPathName());

    return data;
}

void writeFile (const juce::String& path, const juce::MemoryBlock& data)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw HostError ("cannot write " + file.getFullPathName());
}

void printJson (const juce::var& value)
{
    std::cout << juce::JSON::toString (value).toStdString() << std::endl;
}
