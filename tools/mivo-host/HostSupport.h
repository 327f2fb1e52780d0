#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

// A failure the tool reports as one line and a non-zero exit.
struct HostError : std::runtime_error
{
    explicit HostError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};

// The command line after the subcommand: positional words and "--name value" options (repeatable).
class Arguments
{
public:
    Arguments (const juce::StringArray& words, const juce::StringArray& flagNames = {});

    juce::String positional (int index, const char* what) const;
    bool has (const juce::String& name) const { return values.containsKey (name); }
    juce::String get (const juce::String& name, const juce::String& fallback = {}) const;
    juce::StringArray getAll (const juce::String& name) const;
    double getNumber (const juce::String& name, double fallback) const;
    int getInt (const juce::String& name, int fallback) const;

    // Fails on any option not in the given list.
    void allowOnly (const juce::StringArray& names) const;

private:
    juce::StringArray positionals;
    juce::StringPairArray values;
    juce::StringArray options, optionValues;
};

double parseNumber (const juce::String& text, const juce::String& what);

// Loads the bundle at the path through JUCE's VST3 hosting, as a DAW does.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize,
                                                       juce::PluginDescription* descriptionOut = nullptr);

// Delivers every message waiting for the host's message thread.
void pumpMessages();

// The plug-in applies programs and states on its own message thread; gives it the time to do so.
void letPluginSettle();

// Requests an output layout of the given channel count with no input; true when the plug-in accepted it.
bool setOutputChannels (juce::AudioPluginInstance& plugin, int channels);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId);

// The plug-in's own state (the VST3 component state), without the wrapping JUCE's host adds around it.
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin);
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

juce::MemoryBlock readFile (const juce::String& path);
void writeFile (const juce::String& path, const juce::MemoryBlock& data);

void printJson (const juce::var& value);
