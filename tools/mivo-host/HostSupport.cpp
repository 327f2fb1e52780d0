/*
 * Holds the host-side helpers shared by the commands: loading a VST3 bundle, running the message
 * loop (only ever on the message thread), waiting for the plug-in to settle, running audio on a
 * thread of its own, the plug-in's state, starting options, files, JSON and offline renders. Each
 * bounded wait polls the message loop in 5 ms turns and throws HostError after 10 s. chooseProgram
 * relies on a set order: it sets the program, forces pending changes out with deliverHostChanges,
 * waits for "Preset" to follow, and then waits until the plug-in is quiet. getComponentState and
 * setComponentState use the same XML wrapping, so a saved state loads back.
 */
#include "HostSupport.h"

#include <functional>
#include <iostream>

namespace juce
{
// Declared here so pumpMessages can dispatch system messages one by one; with true it returns
// false instead of blocking when none is waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Delivers the host's messages until the condition holds; after 10 s fails, saying what never came.
void deliverMessagesUntil (const std::function<bool()>& holds, const juce::String& whatNeverCame)
{
    // The elapsed time is an unsigned difference, so it stays right even when the millisecond
    // counter wraps.
    constexpr juce::uint32 longestMs = 10000, turnMs = 5;
    const auto start = juce::Time::getMillisecondCounter();

    // A condition that already holds returns without running the loop at all.
    while (! holds())
    {
        if (juce::Time::getMillisecondCounter() - start > longestMs)
            throw HostError (whatNeverCame + " within 10 s");

        runMessageLoop ((int) turnMs);
    }
}
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize,
                                                       juce::PluginDescription* descriptionOut)
{
    // A relative path is taken from the working directory.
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
    // Only the first description found is loaded, so a bundle holding several plug-ins gives the
    // first.
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot load " + bundle.getFullPathName() + ": " + error);

    // The description is copied out only after the instance loaded.
    if (descriptionOut != nullptr)
        *descriptionOut = *descriptions[0];

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> StateSession::loadPrepared (const juce::String& bundle)
{
    auto plugin = loadPlugin (bundle, sampleRate, blockSize);

    // The commands that use this session compare stereo renders, so any other layout ends the run.
    if (! setOutputChannels (*plugin, 2))
        throw HostError ("the plug-in refused stereo output");

    // Real-time mode is set before prepareToPlay, so the plug-in prepares knowing it.
    plugin->setNonRealtime (false);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

juce::var StateSession::readBack (juce::AudioPluginInstance& plugin)
{
    auto* values = new juce::DynamicObject();
    auto* texts = new juce::DynamicObject();

    for (auto* parameter : plugin.getParameters())
    {
        if (isOwnParameter (*parameter))
        {
            // Keyed by name as in the editor report, and MIDI CC parameters are left out.
            values->setProperty (parameter->getName (256), parameter->getValue());
            texts->setProperty (parameter->getName (256), parameter->getCurrentValueAsText());
        }
    }

    const auto state = getComponentState (plugin);
    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("values", juce::var (values));
    result->setProperty ("texts", juce::var (texts));
    result->setProperty ("program", plugin.getCurrentProgram());
    // A group size of 0 writes the hex digits with no spaces between bytes.
    result->setProperty ("state", juce::String::toHexString (state.getData(), (int) state.getSize(), 0));
    return juce::var (result.get());
}

namespace
{
void requireMessageThread()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        throw HostError ("the message loop was run on a thread other than the host's message thread");
}
}

void runMessageLoop (int milliseconds)
{
    requireMessageThread();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void pumpMessages()
{
    requireMessageThread();

    // The loop runs until a call finds nothing waiting, so messages posted while dispatching are
    // delivered too.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void waitUntilPluginIsQuiet (juce::AudioPluginInstance& plugin)
{
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}

        // Atomic because listeners are called on whatever thread changed the value, while the loop
        // below reads the count on the message thread.
        std::atomic<int> changes{ 0 };
    };

    // Longer than the plug-in waits for a quiet host before it tells one, with room for a busy machine. Quiet counts
    // in turns of the message loop as well as in time: a host thread that was not scheduled for a while has not yet
    // let the plug-in's own timers run.
    constexpr juce::uint32 quietMs = 250, longestMs = 10000, turnMs = 5;
    // 250 / 5 gives 50 turns.
    constexpr int quietTurns = (int) (quietMs / turnMs);
    const auto start = juce::Time::getMillisecondCounter();
    Watcher watcher;

    for (auto* parameter : plugin.getParameters())
        parameter->addListener (&watcher);

    auto lastChangeMs = start;
    int turnsSinceChange = 0, changesSeen = 0;

    // Quiet needs both 50 turns and 250 ms since the last change; if a stalled thread lets 300 ms
    // pass in a few turns, the loop still waits for the turns.
    while (turnsSinceChange < quietTurns || juce::Time::getMillisecondCounter() - lastChangeMs < quietMs)
    {
        // Counted from the start rather than from the last change, so a plug-in that keeps
        // changing fails after 10 s whatever happens.
        if (juce::Time::getMillisecondCounter() - start > longestMs)
            throw HostError ("the plug-in kept changing its parameters for 10 s");

        runMessageLoop ((int) turnMs);
        ++turnsSinceChange;

        // Comparing counts means any number of changes within one turn resets the wait once.
        if (const auto changes = watcher.changes.load(); changes != changesSeen)
        {
            changesSeen = changes;
            lastChangeMs = juce::Time::getMillisecondCounter();
            turnsSinceChange = 0;
        }
    }

    for (auto* parameter : plugin.getParameters())
        parameter->removeListener (&watcher);
}

void runOnAudioThread (const std::function<void()>& work)
{
    struct AudioThread : juce::Thread
    {
        explicit AudioThread (const std::function<void()>& w)
            : juce::Thread ("mivo-host audio")
            , work (w)
        {
        }

        void run() override { work(); }

        // The reference outlives the thread, since this function returns only after the thread has
        // finished.
        const std::function<void()>& work;
    };

    AudioThread audio (work);

    // When the system refuses a real-time thread, the work still runs, at the highest ordinary
    // priority.
    if (! audio.startRealtimeThread ({ 8, 0 }))
        audio.startThread (juce::Thread::Priority::highest);

    // A host's own thread only waits: the message thread delivers the messages meanwhile.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // -1 waits without a time limit.
        audio.waitForThreadToExit (-1);
        return;
    }

    // On the message thread, messages go on in 1 ms turns until the work ends.
    while (audio.isThreadRunning())
        runMessageLoop (1);
}

void waitForBlockAt (const juce::Thread& thread, double startMs, juce::int64 position, double sampleRate)
{
    // The block's due time comes from its sample position; for example, position 48000 at 48000 Hz
    // is due 1000 ms after startMs.
    const auto due = startMs + 1000.0 * (double) position / sampleRate;
    const auto early = due - juce::Time::getMillisecondCounterHiRes();

    // A block that is late or less than 1 ms early goes at once, so a late block is never held
    // back further.
    if (early >= 1.0)
        thread.wait ((int) early);
}

void deliverHostChanges (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    // The state read is thrown away; only the call matters.
    plugin.getStateInformation (state);
}

namespace
{
int programOfPreset (juce::AudioPluginInstance& plugin)
{
    // "Preset" runs 0..1 across the programs; with 8 programs, a value of 3/7 gives 3/7 × 7 = 3.
    const auto lastProgram = (float) (plugin.getNumPrograms() - 1);
    return juce::roundToInt (findParameter (plugin, "Preset")->getValue() * lastProgram);
}
}

// The plug-in tells the host every value of a program, "Preset" among them, inside the host's call that chose it; once
// the host reads the program in "Preset", it has heard them.
void chooseProgram (juce::AudioPluginInstance& plugin, int program)
{
    // Setting the program and then taking the state makes the plug-in's values reach the host
    // before the wait begins.
    plugin.setCurrentProgram (program);
    deliverHostChanges (plugin);
    deliverMessagesUntil ([&] { return programOfPreset (plugin) == program; },
                          "the host heard nothing of the program's values");

    // Where the plug-in tells them later instead, from its message thread, the others may follow "Preset".
    waitUntilPluginIsQuiet (plugin);
}

void awaitProgramOfPreset (juce::AudioPluginInstance& plugin)
{
    deliverMessagesUntil ([&] { return plugin.getCurrentProgram() == programOfPreset (plugin); },
                          "the host's program did not follow \"Preset\"");
}

bool setOutputChannels (juce::AudioPluginInstance& plugin, int channels)
{
    auto layout = plugin.getBusesLayout();

    // A plug-in with no output bus is refused without asking it.
    if (layout.outputBuses.isEmpty())
        return false;

    // Only the first output bus is changed.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (channels);
    return plugin.setBusesLayout (layout);
}

bool isOwnParameter (juce::AudioProcessorParameter& parameter)
{
    // Decided by name prefix alone.
    return ! parameter.getName (256).startsWith ("MIDI CC ");
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId)
{
    for (auto* parameter : plugin.getParameters())
    {
        // Names match ignoring case and ids match exactly; the first parameter in the plug-in's
        // order that matches either way wins.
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

    // A state that is not this XML, or that lacks IComponent, gives an empty block.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* encoded = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (encoded->getAllSubText());

    return component;
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    // The same wrapping getComponentState removes, so a file written by --state-out loads back
    // through here.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (hostState, blob);
    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
}

const std::vector<OptionSpec>& startingStateOptions()
{
    static const std::vector<OptionSpec> options{
        { "state-in", "FILE", "load this plug-in state first (as written by --state-out)" },
        { "program", "N", "choose this program (factory preset) after the state" },
        { "param", "NAME=VALUE", "then set a parameter, by name or id, to a normalised value 0..1 (repeatable)" },
    };
    return options;
}

int getProgram (juce::AudioPluginInstance& plugin, const Arguments& args)
{
    // -1 when the option is absent; otherwise it is checked against 0 up to the last program.
    return args.getInt ("program", -1, 0, plugin.getNumPrograms() - 1);
}

void applyStartingState (juce::AudioPluginInstance& plugin, const Arguments& args)
{
    // The order is state, then program, then parameters, so --param values override what the
    // program set.
    if (args.has ("state-in"))
        setComponentState (plugin, readFile (args.get ("state-in")));

    if (const auto program = getProgram (plugin, args); program >= 0)
        chooseProgram (plugin, program);

    for (const auto& assignment : args.getAll ("param"))
    {
        if (! assignment.contains ("="))
            throw HostError ("--param needs NAME=VALUE: " + assignment);

        // Only the name is trimmed before the lookup; the value goes to parseNumber as written,
        // limited to 0..1.
        auto* parameter = findParameter (plugin, assignment.upToFirstOccurrenceOf ("=", false, false).trim());
        const auto value =
            parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false), "--param value", 0.0, 1.0);
        parameter->setValueNotifyingHost ((float) value);
    }
}

juce::MemoryBlock readFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::MemoryBlock data;

    // existsAsFile fails for a folder, so a folder path gives the same error as a missing file.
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
    // std::endl flushes, so the JSON is out before the process goes on or ends.
    std::cout << juce::JSON::toString (value).toStdString() << std::endl;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    // Only the first two channels are compared, over a's length.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

juce::AudioBuffer<float> renderHeldKey (juce::AudioPluginInstance& plugin, int key, int totalSamples, int blockSize,
                                        bool releaseAtEnd)
{
    juce::AudioBuffer<float> output (2, totalSamples), block (2, blockSize);
    juce::MidiBuffer midi;

    // For example, 1000 samples in blocks of 512 give blocks of 512 and 488.
    for (int position = 0; position < totalSamples; position += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalSamples - position);
        midi.clear();

        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        // The note-off falls on the last sample of the last block; with a single block, note-on
        // and note-off share it.
        if (releaseAtEnd && position + length == totalSamples)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), length - 1);

        // Avoiding reallocation keeps the memory when the last block is shorter than the others.
        block.setSize (2, length, false, false, true);
        // Processing works in place, so each block starts as silence to give an instrument's
        // output alone.
        block.clear();
        plugin.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, position, block, c, 0, length);
    }

    return output;
}
