#include "Processor/HostNotifier.h"

void HostNotifier::stateChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    else
        stateChangeWaits = true;
}

// The host keeps its own copy of the current program; without this it would still show the previous preset
// after one was chosen through the "preset" parameter or the editor.
void HostNotifier::programChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    else
        programChangeWaits = true;
}

void HostNotifier::tellWhatWaits()
{
    if (stateChangeWaits.exchange (false))
        stateChanged();

    if (programChangeWaits.exchange (false))
        programChanged();
}
