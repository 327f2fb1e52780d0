#include "Processor/Mivo1AudioProcessor.h"

void Mivo1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void Mivo1AudioProcessor::setStateInformation (const void*, int) {}

void Mivo1AudioProcessor::restoreStateFromBinary (const void*, int) {}
