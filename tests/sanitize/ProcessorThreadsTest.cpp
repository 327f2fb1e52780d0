#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (132.0);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / 48000.0 * 132.0 / 60.0);
        return info;
    }

    juce::int64 samples = 0;
};
}

// The audio thread renders while the message thread changes everything a user or host can change.
TEST (ProcessorThreads, BlocksRenderWhileTheMessageThreadChangesTheState)
{
    Mivo1AudioProcessor processor;
    MovingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> done{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int block = 0; block < 4000; ++block)
            {
                midi.clear();
                const auto note = 48 + (block / 50) % 24;

                if (block % 50 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), block % 512);
                if (block % 50 == 40)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 3);
                if (block % 700 == 0)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);

                processor.processBlock (buffer, midi);
                playHead.samples += 512;
                blocks = block + 1;
            }

            done = true;
        });

    auto& tree = processor.getParameterTree();
    int roots[maxActiveRoots];
    juce::Random random (7);

    for (int round = 0; ! done.load(); ++round)
    {
        for (const auto* id : { ParameterIds::density, ParameterIds::leap, ParameterIds::rhythm, ParameterIds::cutoff,
                                ParameterIds::division, ParameterIds::oscillator, ParameterIds::decay })
            tree.getParameter (id)->setValueNotifyingHost (random.nextFloat());

        processor.setActiveGridMask ((PadMask) random.nextInt64());
        processor.setScaleIndex (round % 8);
        processor.setGridDirection (round % 3 == 0);
        processor.setSeed (1 + round);

        if (round % 40 == 0)
            processor.forceLoadFactoryPreset (round % 25);

        ProcessorTestAccess::runDeferredWork (processor);
        processor.getActiveRoots (roots);
        (void) processor.getOutputPeakLevel();
        (void) processor.isAnyNoteHeld();
        std::this_thread::yield();
    }

    audio.join();
    EXPECT_EQ (blocks.load(), 4000);
}
