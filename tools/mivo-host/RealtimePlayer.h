#pragma once

#include "Playback.h"

// Plays the song through the plug-in on an audio thread of its own at the pace of real time, as a host does while
// its user works in the editor. The output goes nowhere. Parameters it automates sweep their whole range up and
// down every two seconds of the song, set before each block as a host's automation is.
class RealtimePlayer : private juce::Thread
{
public:
    RealtimePlayer (juce::AudioPluginInstance& plugin, const PlaybackSettings& settings,
                    juce::Array<juce::AudioProcessorParameter*> automated);
    ~RealtimePlayer() override;

    void start();
    void stop();

    juce::int64 getBlockCount() const { return blocks.load(); }

private:
    void run() override;
    void automate (juce::int64 position);

    BlockPlayer player;
    const double sampleRate;
    const juce::Array<juce::AudioProcessorParameter*> automated;
    std::atomic<juce::int64> blocks{ 0 };
};
