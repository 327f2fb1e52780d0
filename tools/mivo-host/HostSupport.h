#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CommandLine.h"

// Loads the bundle at the path through JUCE's VST3 hosting, as a DAW does.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize,
                                                       juce::PluginDescription* descriptionOut = nullptr);

// Delivers every message waiting for the host's message thread.
void pumpMessages();

// The plug-in applies programs and states on its own message thread; gives it the time to do so.
void letPluginSettle();

// Chooses a program, as a host does before it sets parameters of its own. JUCE's VST3 host keeps the parameter
// changes that the plug-in reports from a thread other than the host's and hands them back to the plug-in on a
// later timer tick, where they would land over the values the host set in between; taking the state sends them on
// at once.
void chooseProgram (juce::AudioPluginInstance& plugin, int program);

// Requests an output layout of the given channel count with no input; true when the plug-in accepted it.
bool setOutputChannels (juce::AudioPluginInstance& plugin, int channels);

// False for the parameters JUCE's VST3 wrapper adds, one per MIDI controller and channel.
bool isOwnParameter (juce::AudioProcessorParameter& parameter);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId);

// The plug-in's own state (the VST3 component state), without the wrapping JUCE's host adds around it.
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& plugin);
void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// The options that set the plug-in up before it plays: a saved state, a program, parameter values.
const std::vector<OptionSpec>& startingStateOptions();
void applyStartingState (juce::AudioPluginInstance& plugin, const Arguments& args);

// Checks --program against the plug-in's programs; the number, or -1 when the option is absent.
int getProgram (juce::AudioPluginInstance& plugin, const Arguments& args);

juce::MemoryBlock readFile (const juce::String& path);
void writeFile (const juce::String& path, const juce::MemoryBlock& data);

void printJson (const juce::var& value);
