#include "Processor/Mivo1AudioProcessor.h"

void Mivo1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    outputPeakLevel = 0.0f;
}
