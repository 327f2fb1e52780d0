#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Tells the host that state outside the parameters changed: at once on the message thread, else from the message
    thread's next update (tellWhatWaits). */
class HostNotifier
{
public:
    explicit HostNotifier (juce::AudioProcessor& processorToNotify)
        : processor (processorToNotify)
    {
    }

    void stateChanged();
    /** Message thread: tells the host what the other threads left waiting. */
    void tellWhatWaits();

    /** Any thread, without telling the host: the message thread's next update tells it. */
    void leaveStateChangeWaiting() noexcept { stateChangeWaits = true; }

private:
    juce::AudioProcessor& processor;
    std::atomic<bool> stateChangeWaits{ false };

    JUCE_DECLARE_NON_COPYABLE (HostNotifier)
};
