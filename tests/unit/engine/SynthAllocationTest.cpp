/*
 * Runs the voice bank, DC blocker, limiter, peak meter and a lone voice through preparing,
 * playing, stealing, releasing and resetting while counting heap allocations, and requires none at
 * all.
 */
#include "AllocationCounter.h"
#include "Processor/Engine/OutputStage.h"
#include "Processor/Engine/SynthVoiceBank.h"

#include <gtest/gtest.h>

#include <memory>

TEST (SynthAudioThread, VoicesAndOutputStageAllocateNothing)
{
    // Made before the counter starts, so its own construction is not counted.
    auto voices = std::make_unique<SynthVoiceBank>();
    DcBlocker dcBlocker;
    OutputLimiter limiter;
    SynthVoice voice;
    juce::AudioBuffer<float> buffer (2, 10000);
    buffer.clear();

    // Counting starts before prepare, so preparing at a rate must not allocate either.
    const ScopedAllocationCounter counter;

    voices->prepare (48000.0);
    dcBlocker.prepare (48000.0);
    limiter.prepare (48000.0);

    for (int block = 0; block < 20; ++block)
    {
        voices->setParameters (block % 4, 0.6f, 0.3f, 0.8f);

        for (int root = 0; root < 9; ++root)
            voices->noteOn (40 + root * 3, 40 + root * 3 + block, 0.8f);

        voices->render (buffer, 0, 10000);
        voices->noteOff (40 + block);
        dcBlocker.process (buffer, 2);
        limiter.process (buffer);
        juce::ignoreUnused (measurePeakLevel (buffer), voices->countActiveVoices());
    }

    voices->reset();
    voice.prepare (44100.0);
    voice.setParameters (2, 0.5f, 1.0f, 0.7f);
    voice.startNote (60, 1.0f, false);
    voice.setPan (0.3f, 0.7f);
    voice.setDetune (2.0f);
    voice.render (buffer, 0, 512);
    voice.release();
    voice.reset();

    EXPECT_EQ (counter.getCount(), 0u);
}
