#pragma once

#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

// Prepares the densest play: every pad allowed, sixteenths, every step sounding, so the phrase plays and the grid
// lights as many pads as they ever do. The roots are held from the start of the next block.
inline void playDensest (Mivo1AudioProcessor& processor, juce::MidiBuffer& midi, int roots, double sampleRate,
                         int blockSize)
{
    processor.prepareToPlay (sampleRate, blockSize);
    processor.getPatchModel().setAboveGridMask (PadMasks::allPads);

    for (const auto& [id, value] : { std::pair{ ParameterIds::division, 3.0f },
                                     std::pair{ ParameterIds::density, 1.0f }, std::pair{ ParameterIds::leap, 1.0f } })
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    for (int root = 0; root < roots; ++root)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 5 * root, (juce::uint8) 100), 0);
}
