/*
 * Implements render: it parses the settings, opens the WAV, loads the plug-in and sets its output
 * channels, then, with a BlockPlayer, applies the starting state, settles, plays the song into the
 * WAV and may save the state, before printing a JSON report. The player lives in its own scope, so
 * the plug-in is released before the WAV is finished. If an exception unwinds before finish,
 * WavOutput deletes the partial file.
 */
#include "Commands.h"
#include "Playback.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// The 24-bit WAV file a render streams into; removed again unless the render finishes.
class WavOutput
{
public:
    WavOutput (const juce::String& path, double sampleRate, int channels)
        : file (juce::File::getCurrentWorkingDirectory().getChildFile (path))
    {
        // Removed first because JUCE's file output stream appends to an existing file.
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

        if (stream == nullptr)
            throw HostError ("cannot write " + file.getFullPathName());

        writer.reset (
            juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        if (writer == nullptr)
            throw HostError ("cannot write a WAV file to " + file.getFullPathName());

        // The writer now owns the stream; until here the unique_ptr deletes it on any failure.
        stream.release();
    }

    ~WavOutput()
    {
        // A writer still present means finish was never called, so the incomplete file is removed.
        if (writer != nullptr)
        {
            writer.reset();
            file.deleteFile();
        }
    }

    void write (const juce::AudioBuffer<float>& block)
    {
        if (! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
            throw HostError ("writing " + file.getFullPathName() + " failed");

        samples += block.getNumSamples();
        // The largest absolute sample over all channels and every block written.
        peak = juce::jmax (peak, block.getMagnitude (0, block.getNumSamples()));
    }

    // Destroying the writer completes the WAV file; afterwards the destructor leaves the file in
    // place.
    void finish() { writer.reset(); }

    const juce::File file;
    juce::int64 samples = 0;
    float peak = 0.0f;

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

juce::int64 parseLength (const Arguments& args, const Timeline& timeline)
{
    // Defaults to 8 beats; a time of 0 would be accepted by toSamples, so it is refused here.
    const auto length = timeline.toSamples (args.get ("length", "8"), "--length");

    if (length == 0)
        throw HostError ("--length must be more than 0: " + args.get ("length"));

    return length;
}

juce::String parseOutPath (const Arguments& args)
{
    if (args.get ("out").isEmpty())
        throw HostError ("render needs --out FILE.wav");

    return args.get ("out");
}

void warnWhenSilent (const PlaybackSettings& settings)
{
    if (! settings.hasNotes)
        std::cerr << "mivo-host: no --note given: the render is silence" << std::endl;
}

void requireOutputChannels (juce::AudioPluginInstance& plugin, int channels)
{
    if (! setOutputChannels (plugin, channels))
        throw HostError ("the plug-in refused " + juce::String (channels) + " output channels");
}

// Messages are pumped after every block, so that the plug-in's message-thread work can reach the
// host.
void processSilentBlocks (BlockPlayer& player, int count)
{
    for (int i = 0; i < count; ++i)
    {
        player.processSilentBlock();
        pumpMessages();
    }
}

// The parameter changes the plug-in reports come back through the host, and a new phrase follows from the plug-in's
// message thread. Silent blocks on a stopped transport run until a block changes the state no more and the
// plug-in has told the host everything; a reset then clears what the voices kept from the settings they passed
// through, so that a render is the same every time.
void settle (juce::AudioPluginInstance& plugin, BlockPlayer& player, int warmupBlocks)
{
    // Runs the warm-up blocks first, then compares the state before and after each further block.
    processSilentBlocks (player, warmupBlocks);

    for (int i = 0;; ++i)
    {
        const auto before = getComponentState (plugin);
        processSilentBlocks (player, 1);
        waitUntilPluginIsQuiet (plugin);

        if (getComponentState (plugin) == before)
            break;

        // Gives up after 51 comparisons that found the state changed.
        if (i == 50)
            throw HostError ("the plug-in's state kept changing");
    }

    plugin.reset();
    processSilentBlocks (player, 3);
}

void renderSong (BlockPlayer& player, WavOutput& output, juce::int64 totalSamples)
{
    // Each block ends no later than totalSamples, so the WAV ends up exactly totalSamples long.
    while (player.getPosition() < totalSamples)
    {
        output.write (player.processNextBlock (totalSamples));
        pumpMessages();
    }
}

void saveState (juce::AudioPluginInstance& plugin, const Arguments& args)
{
    if (args.has ("state-out"))
        writeFile (args.get ("state-out"), getComponentState (plugin));
}

void printReport (const WavOutput& output, int channels)
{
    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("wav", output.file.getFullPathName());
    result->setProperty ("samples", output.samples);
    result->setProperty ("channels", channels);
    result->setProperty ("peak", output.peak);
    printJson (juce::var (result.get()));
}

int runRender (const Arguments& args)
{
    const auto settings = PlaybackSettings::fromArguments (args);
    const auto totalSamples = parseLength (args, settings.timeline);
    const auto channels = args.getInt ("channels", 2, 1, 64);
    const auto warmupBlocks = args.getInt ("warmup", 8, 0, 1000);
    // Opened before the plug-in loads, so a bad --out fails before any loading work.
    WavOutput output (parseOutPath (args), settings.timeline.sampleRate, channels);

    auto plugin = loadPlugin (args.positional (0), settings.timeline.sampleRate, settings.getMaxBlockSize());
    requireOutputChannels (*plugin, channels);

    {
        // The inner scope ends the player, and with it the plug-in's resources, before the file is
        // finished.
        BlockPlayer player (*plugin, settings, channels);
        applyStartingState (*plugin, args);
        settle (*plugin, player, warmupBlocks);
        warnWhenSilent (settings);
        renderSong (player, output, totalSamples);
        saveState (*plugin, args);
    }

    output.finish();
    printReport (output, channels);
    return 0;
}

std::vector<OptionSpec> renderOptions()
{
    std::vector<OptionSpec> options{
        { "out", "FILE.wav", "where the 24-bit WAV goes (required)" },
        { "length", "TIME", "how much to render, more than 0 (8 beats)" },
        { "channels", "N", "output channels the host asks for, 1 to 64 (2)" },
    };

    // Render's own options come first, then playback, starting state, state-out and warmup.
    options.insert (options.end(), PlaybackSettings::options().begin(), PlaybackSettings::options().end());
    options.insert (options.end(), startingStateOptions().begin(), startingStateOptions().end());
    options.push_back ({ "state-out", "FILE", "save the plug-in state after the render" });
    options.push_back ({ "warmup", "BLOCKS", "silent blocks before the state settles, 0 to 1000 (8)" });
    return options;
}
}

// Name, positional argument, description, options and run function, as in the other command specs.
const CommandSpec renderCommand{
    "render",        { "BUNDLE.vst3" }, "Plays held notes through the plug-in and writes its output to a WAV file.",
    renderOptions(), runRender,
};
