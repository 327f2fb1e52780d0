/*
 * Drives a BlockPlayer from a juce::Thread of its own at real-time pace, setting the automated
 * parameters before each block. The player is built in the constructor, which prepares the
 * plug-in. The destructor stops the thread before the player member is destroyed and releases the
 * plug-in.
 */
#include "RealtimePlayer.h"

RealtimePlayer::RealtimePlayer (juce::AudioPluginInstance& plugin, const PlaybackSettings& settings,
                                juce::Array<juce::AudioProcessorParameter*> automatedParameters)
    : juce::Thread ("mivo-host audio")
    , player (plugin, settings, plugin.getTotalNumOutputChannels())
    , sampleRate (settings.timeline.sampleRate)
    , automated (std::move (automatedParameters))
{
}

RealtimePlayer::~RealtimePlayer()
{
    stop();
}

void RealtimePlayer::start()
{
    startThread (juce::Thread::Priority::highest);
}

void RealtimePlayer::stop()
{
    // No time limit: a thread that has not stopped in time is killed, and that aborts the host.
    stopThread (-1);
}

void RealtimePlayer::run()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        automate (player.getPosition());
        // No end sample, so each block has the full size the settings give it.
        player.processNextBlock (std::numeric_limits<juce::int64>::max());
        ++blocks;
        // Pacing is measured from the thread's start time and the song position, not block by
        // block.
        waitForBlockAt (*this, start, player.getPosition(), sampleRate);
    }
}

void RealtimePlayer::automate (juce::int64 position)
{
    // A triangle with a two-second period: at 1 s the phase is 0.5 and the value 1, and at 2 s it
    // is back to 0.
    const auto phase = std::fmod ((double) position / (2.0 * sampleRate), 1.0);
    const auto value = (float) (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);

    for (auto* parameter : automated)
        parameter->setValueNotifyingHost (value);
}
