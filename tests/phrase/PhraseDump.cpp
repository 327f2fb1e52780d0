// Writes the phrase MIDI file that the editor's drag-out would give for a saved plug-in state, with keys held at
// a tempo and time signature: the host tests compare a dropped file with it, and the tests under Wine compare the
// Windows build's with the Linux build's byte for byte. A test program: the plug-in offers hosts nothing of the
// kind.
//   mivo-phrase-dump STATE OUT.mid [--tempo BPM] [--timesig N/D] --note KEY:VELOCITY [--note KEY:VELOCITY ...]
// STATE is the VST3 component state as mivo-host saves it (--state-out).

#include "Processor/Mivo1AudioProcessor.h"

#include <iostream>
#include <stdexcept>
#include <vector>

namespace
{
struct DumpError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Key
{
    int note = 0, velocity = 0;
};

struct Settings
{
    juce::File state, out;
    double tempo = 120.0;
    int numerator = 4, denominator = 4;
    std::vector<Key> keys;
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int heldBlocks = 16;

juce::File fileArgument (const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
}

int parseWhole (const juce::String& text, int lowest, int highest, const juce::String& what)
{
    const auto value = text.getIntValue();

    if (text.isEmpty() || ! text.containsOnly ("0123456789") || value < lowest || value > highest)
        throw DumpError ((what + " must be a whole number from " + juce::String (lowest) + " to " +
                          juce::String (highest) + ": " + text)
                             .toStdString());

    return value;
}

void parseOption (Settings& settings, const juce::String& name, const juce::String& value)
{
    if (name == "--tempo")
    {
        settings.tempo = value.getDoubleValue();

        if (! (settings.tempo >= 20.0 && settings.tempo <= 999.0))
            throw DumpError (("--tempo must be from 20 to 999: " + value).toStdString());
    }
    else if (name == "--timesig")
    {
        settings.numerator = parseWhole (value.upToFirstOccurrenceOf ("/", false, false), 1, 64, "the numerator");
        settings.denominator = parseWhole (value.fromFirstOccurrenceOf ("/", false, false), 1, 64, "the denominator");
    }
    else if (name == "--note")
    {
        settings.keys.push_back (
            { parseWhole (value.upToFirstOccurrenceOf (":", false, false), 0, 127, "a key"),
              parseWhole (value.fromFirstOccurrenceOf (":", false, false), 1, 127, "a velocity") });
    }
    else
    {
        throw DumpError (("unknown option " + name).toStdString());
    }
}

Settings parseArguments (int argc, char* argv[])
{
    if (argc < 3 || argc % 2 != 1)
        throw DumpError ("usage: mivo-phrase-dump STATE OUT.mid [--tempo BPM] [--timesig N/D] --note KEY:VELOCITY ...");

    Settings settings;
    settings.state = fileArgument (argv[1]);
    settings.out = fileArgument (argv[2]);

    for (int i = 3; i < argc; i += 2)
        parseOption (settings, argv[i], juce::String::fromUTF8 (argv[i + 1]));

    if (settings.keys.empty())
        throw DumpError ("no --note given: without a held key there is no phrase");

    return settings;
}

class SongPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

// The component state holds the VST3 wrapper's few bytes of its own behind the processor's state; the
// processor reads its state by the length in its header, so they change nothing.
void restoreState (Mivo1AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.loadFileAsData (state) || state.isEmpty())
        throw DumpError (("cannot read " + file.getFullPathName()).toStdString());

    const auto restoresBefore = processor.getPatchControl().getStateRestoreCount();
    processor.setStateInformation (state.getData(), (int) state.getSize());

    if (processor.getPatchControl().getStateRestoreCount() == restoresBefore)
        throw DumpError (("the processor refused the state in " + file.getFullPathName()).toStdString());
}

// Blocks on a playing transport, the keys pressed in the first, with the message loop running between them as
// a host's does: the processor publishes the held roots, tempo and time signature that the export reads.
void holdKeys (Mivo1AudioProcessor& processor, SongPlayHead& playHead, const Settings& settings)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (const auto& key : settings.keys)
        midi.addEvent (juce::MidiMessage::noteOn (1, key.note, (juce::uint8) key.velocity), 0);

    playHead.info.setIsPlaying (true);
    playHead.info.setBpm (settings.tempo);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ settings.numerator, settings.denominator });

    for (int block = 0; block < heldBlocks; ++block)
    {
        const auto samples = (double) block * blockSize;
        playHead.info.setTimeInSamples ((juce::int64) samples);
        playHead.info.setPpqPosition (samples / sampleRate * settings.tempo / 60.0);
        processor.processBlock (buffer, midi);
        midi.clear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

void writePhrase (const Settings& settings)
{
    SongPlayHead playHead;
    Mivo1AudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    restoreState (processor, settings.state);
    holdKeys (processor, playHead, settings);

    // The writer adds to a file it finds; a drag-out writes into a fresh one.
    if (! settings.out.deleteFile())
        throw DumpError (("cannot replace " + settings.out.getFullPathName()).toStdString());

    if (! processor.getPhraseExport().writeTo (settings.out))
        throw DumpError (("no phrase written to " + settings.out.getFullPathName()).toStdString());
}
}

int main (int argc, char* argv[])
{
    try
    {
        const auto settings = parseArguments (argc, argv);
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        writePhrase (settings);
        return 0;
    }
    catch (const DumpError& error)
    {
        std::cerr << "mivo-phrase-dump: " << error.what() << std::endl;
        return 1;
    }
}
