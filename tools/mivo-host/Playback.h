#pragma once

#include "HostSupport.h"

enum class Transport
{
    playing,
    stopped,
    none
};

// Times on the command line: beats at the tempo (a plain number), seconds ("2.5s") or samples ("1000smp").
struct Timeline
{
    static constexpr double maxSeconds = 3600.0;

    double sampleRate = 48000.0;
    double tempo = 120.0;

    // A time from 0 to maxSeconds; the message names what the time is for.
    juce::int64 toSamples (const juce::String& text, const juce::String& what) const;
};

struct TimedMessage
{
    juce::int64 sample;
    juce::MidiMessage message;
};

// The song a host plays to the plug-in: rate and block sizes, transport, tempo and the timed MIDI.
struct PlaybackSettings
{
    Timeline timeline;
    std::vector<int> blockSizes;
    Transport transport = Transport::playing;
    int numerator = 4, denominator = 4;
    double startPpq = 0.0, loopStart = 0.0, loopEnd = 0.0;
    juce::int64 startPlaying = 0, stopPlaying = std::numeric_limits<juce::int64>::max();
    std::vector<TimedMessage> messages;
    bool hasNotes = false;

    int getMaxBlockSize() const;

    static PlaybackSettings fromArguments (const Arguments& args);
    static const std::vector<OptionSpec>& options();
};

// Plays the song through a prepared plug-in block by block, as a host's audio thread does.
class BlockPlayer
{
public:
    BlockPlayer (juce::AudioPluginInstance& plugin, const PlaybackSettings& settings, int channels);
    ~BlockPlayer();

    // A block without MIDI on a transport stopped at the song's start; the song does not move.
    void processSilentBlock();

    // The next block of the song, ending no later than the given sample; returns its audio.
    const juce::AudioBuffer<float>& processNextBlock (juce::int64 endSample);

    juce::int64 getPosition() const { return position; }

private:
    void setTransport (bool playing, juce::int64 samplePosition, double ppqPosition);
    double songPpqAt (juce::int64 samplePosition) const;
    void collectMidi (int length);

    juce::AudioPluginInstance& plugin;
    const PlaybackSettings& settings;
    FixedPlayHead playHead;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    size_t nextMessage = 0, blockIndex = 0;
    juce::int64 position = 0;
    double ppq = 0.0;
};
