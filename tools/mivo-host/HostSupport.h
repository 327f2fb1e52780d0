#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CommandLine.h"

#include <functional>

// Loads the bundle at the path through JUCE's VST3 hosting, as a DAW does.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize,
                                                       juce::PluginDescription* descriptionOut = nullptr);

// How the commands that compare saved states and their sound (restore, sequence) play the plug-in. One key keeps
// the output below the limiter's ceiling, so a render leaves nothing behind in the output stage.
namespace StateSession
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int key = 60;

// The bundle loaded with stereo output, prepared to play in real time.
std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const juce::String& bundle);

// What the host reads from the plug-in: every parameter's normalised value and text, the program, the state.
juce::var readBack (juce::AudioPluginInstance& plugin);
}

// Delivers the host's messages for the given time, or every message waiting. Only the message thread may: JUCE's
// Linux loop keeps the callbacks it is calling in one list, which a second thread running the loop frees under it.
// On another thread these throw, so that such a call fails every time rather than corrupt the heap now and then.
void runMessageLoop (int milliseconds);
void pumpMessages();

// Delivers the host's messages until the plug-in has told it nothing new about its parameters for a while. What the
// plug-in changes of its own accord (the parameters of a preset the "Preset" parameter or the editor chose) reaches
// JUCE's host only from the plug-in's message thread, a moment after the call that made the change.
void waitUntilPluginIsQuiet (juce::AudioPluginInstance& plugin);

// The host's transport as it hands it to the plug-in: whatever was last set in info.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

// On an audio thread that plays at the pace of real time from startMs: waits until the block that starts at
// position is due.
void waitForBlockAt (const juce::Thread& thread, double startMs, juce::int64 position, double sampleRate);

// Runs the work on a thread of its own with a real-time priority where the system grants one, as a DAW runs its
// audio, while the host's messages go on (on the message thread: called from another thread, it only waits);
// returns once it is done.
void runOnAudioThread (const std::function<void()>& work);

// JUCE's VST3 host keeps what a thread other than its message thread hands on to the plug-in for a later timer
// tick, which delivers it in the order of the parameters, not of the calls; taking the state delivers it at once.
void deliverHostChanges (juce::AudioPluginInstance& plugin);

// Chooses a program, as a host does before it sets parameters of its own, and waits until the host has heard of
// the program's values.
void chooseProgram (juce::AudioPluginInstance& plugin, int program);

// Delivers the host's messages until its program is the one "Preset" names. The plug-in tells the host the program
// that a move of "Preset" chose once the host has been quiet for a while; on a busy machine, that may be well
// after the plug-in stopped telling it values.
void awaitProgramOfPreset (juce::AudioPluginInstance& plugin);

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

// The largest difference of two stereo renders of the same length, sample for sample.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Stereo output of blocks of the given size, the key held from the first sample (and let go in the last block when
// asked), with no transport and as fast as the blocks can be processed.
juce::AudioBuffer<float> renderHeldKey (juce::AudioPluginInstance& plugin, int key, int totalSamples, int blockSize,
                                        bool releaseAtEnd);
