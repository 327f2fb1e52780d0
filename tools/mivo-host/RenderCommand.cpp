#include "Commands.h"
#include "PhraseFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
enum class Transport
{
    playing,
    stopped,
    none
};

struct Timeline
{
    double sampleRate = 48000.0;
    double tempo = 120.0;

    // A time in beats (plain number), seconds ("s") or samples ("smp").
    juce::int64 toSamples (const juce::String& text) const
    {
        const auto trimmed = text.trim();

        if (trimmed.endsWith ("smp"))
            return (juce::int64) parseNumber (trimmed.dropLastCharacters (3), "time");

        if (trimmed.endsWith ("s"))
            return (juce::int64) std::llround (parseNumber (trimmed.dropLastCharacters (1), "time") * sampleRate);

        return (juce::int64) std::llround (parseNumber (trimmed, "time") * 60.0 / tempo * sampleRate);
    }
};

struct TimedMessage
{
    juce::int64 sample;
    juce::MidiMessage message;
};

juce::StringArray splitFields (const juce::String& text, int expected, const char* what)
{
    auto fields = juce::StringArray::fromTokens (text, ":", "");

    if (fields.size() != expected && fields.size() != expected + 1)
        throw HostError (juce::String (what) + ": expected " + juce::String (expected) + " fields: " + text);

    return fields;
}

int parseIntField (const juce::String& text, int low, int high, const char* what)
{
    const auto value = parseNumber (text, what);

    if (value != std::floor (value) || value < low || value > high)
        throw HostError (juce::String (what) + " out of range: " + text);

    return (int) value;
}

// --note NOTE:VELOCITY:ON:OFF[:CHANNEL] and --cc CONTROLLER:VALUE:TIME[:CHANNEL]
std::vector<TimedMessage> parseMidi (const Arguments& args, const Timeline& timeline)
{
    std::vector<TimedMessage> messages;

    for (const auto& note : args.getAll ("note"))
    {
        const auto f = splitFields (note, 4, "--note");
        const auto channel = f.size() > 4 ? parseIntField (f[4], 1, 16, "channel") : 1;
        const auto number = parseIntField (f[0], 0, 127, "note");
        const auto velocity = parseIntField (f[1], 1, 127, "velocity");
        const auto on = timeline.toSamples (f[2]);
        const auto off = timeline.toSamples (f[3]);

        if (off < on)
            throw HostError ("--note ends before it starts: " + note);

        messages.push_back ({ on, juce::MidiMessage::noteOn (channel, number, (juce::uint8) velocity) });
        messages.push_back ({ off, juce::MidiMessage::noteOff (channel, number) });
    }

    for (const auto& cc : args.getAll ("cc"))
    {
        const auto f = splitFields (cc, 3, "--cc");
        const auto channel = f.size() > 3 ? parseIntField (f[3], 1, 16, "channel") : 1;
        messages.push_back ({ timeline.toSamples (f[2]),
                              juce::MidiMessage::controllerEvent (channel, parseIntField (f[0], 0, 127, "controller"),
                                                                  parseIntField (f[1], 0, 127, "value")) });
    }

    std::stable_sort (messages.begin(), messages.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return messages;
}

class HostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

std::vector<int> parseBlockSizes (const Arguments& args)
{
    std::vector<int> sizes;

    for (const auto& text : juce::StringArray::fromTokens (args.get ("block", "512"), ",", ""))
        sizes.push_back (parseIntField (text, 1, 65536, "--block"));

    return sizes;
}

Transport parseTransport (const juce::String& text)
{
    if (text == "playing")
        return Transport::playing;
    if (text == "stopped")
        return Transport::stopped;
    if (text == "none")
        return Transport::none;

    throw HostError ("--transport must be playing, stopped or none");
}

void applyParameters (juce::AudioPluginInstance& plugin, const Arguments& args)
{
    for (const auto& assignment : args.getAll ("param"))
    {
        if (! assignment.contains ("="))
            throw HostError ("--param needs NAME=VALUE: " + assignment);

        auto* parameter = findParameter (plugin, assignment.upToFirstOccurrenceOf ("=", false, false).trim());
        const auto value = parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false), "--param");

        if (value < 0.0 || value > 1.0)
            throw HostError ("--param values are normalised to 0..1: " + assignment);

        parameter->setValueNotifyingHost ((float) value);
    }
}
}

int runRender (const Arguments& args)
{
    args.allowOnly ({ "out",          "rate",     "block",     "tempo",    "timesig", "transport", "start-playing",
                      "stop-playing", "ppq",      "loop",      "length",   "note",    "cc",        "program",
                      "param",        "state-in", "state-out", "channels", "warmup",  "phrase-out" });

    Timeline timeline;
    timeline.sampleRate = args.getNumber ("rate", 48000.0);
    timeline.tempo = args.getNumber ("tempo", 120.0);

    if (timeline.sampleRate < 1000.0 || timeline.tempo <= 0.0)
        throw HostError ("--rate and --tempo must be positive");

    const auto outPath = args.get ("out");
    if (outPath.isEmpty())
        throw HostError ("render needs --out FILE.wav");

    const auto blockSizes = parseBlockSizes (args);
    const auto maxBlock = *std::max_element (blockSizes.begin(), blockSizes.end());
    const auto transport = parseTransport (args.get ("transport", "playing"));
    const auto channels = args.getInt ("channels", 2);
    const auto messages = parseMidi (args, timeline);
    const auto totalSamples = timeline.toSamples (args.get ("length", "8"));
    const auto startPlaying = args.has ("start-playing") ? timeline.toSamples (args.get ("start-playing")) : 0;
    const auto stopPlaying = args.has ("stop-playing") ? timeline.toSamples (args.get ("stop-playing"))
                                                       : std::numeric_limits<juce::int64>::max();

    const auto signature = juce::StringArray::fromTokens (args.get ("timesig", "4/4"), "/", "");
    if (signature.size() != 2)
        throw HostError ("--timesig needs NUM/DEN");

    double loopStart = 0.0, loopEnd = 0.0;
    if (args.has ("loop"))
    {
        const auto points = juce::StringArray::fromTokens (args.get ("loop"), ":", "");
        if (points.size() != 2)
            throw HostError ("--loop needs START:END in beats");

        loopStart = parseNumber (points[0], "--loop");
        loopEnd = parseNumber (points[1], "--loop");
        if (loopEnd <= loopStart)
            throw HostError ("--loop end must come after its start");
    }

    auto plugin = loadPlugin (args.positional (0, "bundle path"), timeline.sampleRate, maxBlock);

    if (! setOutputChannels (*plugin, channels))
        throw HostError ("the plug-in refused " + juce::String (channels) + " output channels");

    HostPlayHead playHead;
    plugin->setPlayHead (transport == Transport::none ? nullptr : &playHead);
    plugin->setNonRealtime (false);
    plugin->prepareToPlay (timeline.sampleRate, maxBlock);

    if (args.has ("state-in"))
    {
        setComponentState (*plugin, readFile (args.get ("state-in")));
    }

    if (args.has ("program"))
        plugin->setCurrentProgram (args.getInt ("program", 0));

    applyParameters (*plugin, args);

    juce::AudioBuffer<float> block (channels, maxBlock);
    juce::MidiBuffer midi;

    const auto startPpq = args.getNumber ("ppq", 0.0);
    const auto numerator = parseIntField (signature[0], -1000, 1000, "--timesig");
    const auto denominator = parseIntField (signature[1], -1000, 1000, "--timesig");

    const auto setTransport = [&] (bool playing, juce::int64 samplePosition, double ppqPosition)
    {
        playHead.info = {};
        playHead.info.setIsPlaying (playing);
        playHead.info.setBpm (timeline.tempo);
        playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ numerator, denominator });
        playHead.info.setTimeInSamples (samplePosition);
        playHead.info.setPpqPosition (ppqPosition);
    };

    // The plug-in applies programs, states and new phrases on its own message thread, and the parameter
    // changes it reports come back through the host. Silent blocks on a stopped transport, with pauses between
    // them, run until its state has held still for a while; a reset then clears what the voices kept from the
    // settings they passed through, so that a render is the same every time.
    const auto silentBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            midi.clear();
            block.clear();
            plugin->processBlock (block, midi);
            pumpMessages();
            juce::Thread::sleep (30);
            pumpMessages();
        }
    };

    setTransport (false, 0, startPpq);
    silentBlocks (args.getInt ("warmup", 8));

    for (int i = 0, stable = 0; i < 200 && stable < 3; ++i)
    {
        auto before = getComponentState (*plugin);
        silentBlocks (1);
        stable = getComponentState (*plugin) == before ? stable + 1 : 0;
    }

    plugin->reset();
    silentBlocks (3);

    juce::AudioBuffer<float> output (channels, (int) juce::jmax<juce::int64> (totalSamples, 0));
    output.clear();

    size_t nextMessage = 0;
    juce::int64 position = 0;
    auto ppq = startPpq;

    for (size_t blockIndex = 0; position < totalSamples; ++blockIndex)
    {
        const auto length =
            (int) juce::jmin<juce::int64> (blockSizes[blockIndex % blockSizes.size()], totalSamples - position);
        const auto playing = transport == Transport::playing && position >= startPlaying && position < stopPlaying;

        // A stopped transport keeps its position; a playing one counts from where it started.
        if (playing)
        {
            ppq = startPpq + (double) (position - startPlaying) / timeline.sampleRate * timeline.tempo / 60.0;

            if (loopEnd > loopStart && ppq >= loopEnd)
                ppq = loopStart + std::fmod (ppq - loopStart, loopEnd - loopStart);
        }

        setTransport (playing, position, ppq);

        midi.clear();
        while (nextMessage < messages.size() && messages[nextMessage].sample < position + length)
        {
            const auto& timed = messages[nextMessage++];
            midi.addEvent (timed.message, (int) juce::jmax<juce::int64> (0, timed.sample - position));
        }

        block.setSize (channels, length, false, false, true);
        block.clear();
        plugin->processBlock (block, midi);

        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, (int) position, block, c, 0, length);

        position += length;
        pumpMessages();
    }

    if (args.has ("state-out"))
    {
        writeFile (args.get ("state-out"), getComponentState (*plugin));
    }

    if (args.has ("phrase-out"))
        writePhraseFile (*plugin, args.get ("phrase-out"));

    plugin->releaseResources();

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        throw HostError ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), timeline.sampleRate, (unsigned int) channels, 24, {}, 0));
    if (writer == nullptr)
        throw HostError ("cannot write a WAV file to " + file.getFullPathName());

    stream.release();
    if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
        throw HostError ("writing " + file.getFullPathName() + " failed");

    writer.reset();

    auto* result = new juce::DynamicObject();
    result->setProperty ("wav", file.getFullPathName());
    result->setProperty ("samples", output.getNumSamples());
    result->setProperty ("channels", channels);
    result->setProperty ("peak", output.getMagnitude (0, output.getNumSamples()));
    printJson (juce::var (result));
    return 0;
}
