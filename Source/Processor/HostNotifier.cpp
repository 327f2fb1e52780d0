/*
 * Tells the host of state changes from the message thread; any other thread only leaves a flag for
 * tellWhatWaits.
 */
#include "Processor/HostNotifier.h"

void HostNotifier::stateChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    else
        stateChangeWaits = true;
}

void HostNotifier::tellWhatWaits()
{
    // The flag is cleared before the host is told, so a change flagged meanwhile waits for the
    // next update.
    if (stateChangeWaits.exchange (false))
        stateChanged();
}
