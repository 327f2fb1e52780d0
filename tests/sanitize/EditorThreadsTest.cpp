/*
 * Drives one processor and its editor from two threads at once for the sanitizer build: an audio
 * thread renders 3000 blocks of 256 samples, sends notes and automates density, cutoff and preset,
 * while the message thread pumps messages, refreshes, ticks, paints into an offscreen image and
 * commits slider edits until the audio thread sets done. Afterwards messages are pumped until no
 * edit is left pending.
 */
#include "Editor/EditorComponent.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Host automation arrives on the audio thread, where the editor only raises flags; meanwhile the message thread
// refreshes, ticks, paints and edits.
TEST (EditorThreads, AutomationOnTheAudioThreadWhileTheEditorRefreshes)
{
    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    EditorComponent editor (processor.getEditorViews(), unreachableManifestUrl());
    std::atomic<bool> done{ false };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            auto& tree = processor.getParameterTree();

            for (int block = 0; block < 3000; ++block)
            {
                // A note-on every 200 blocks, one semitone higher each time: block 0 sends 48,
                // block 2800 sends 62.
                if (block % 200 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 200, (juce::uint8) 100), 0);

                processor.processBlock (buffer, midi);
                midi.clear();

                // The periods 97 and 89 keep the two parameters moving out of step, each within
                // [0, 1).
                tree.getParameter (ParameterIds::density)->setValueNotifyingHost ((float) (block % 97) / 97.0f);
                tree.getParameter (ParameterIds::cutoff)->setValueNotifyingHost ((float) (block % 89) / 89.0f);

                // Preset moves every 300 blocks, through normalised values 0/24 up to 9/24 at
                // block 2700.
                if (block % 300 == 0)
                    tree.getParameter (ParameterIds::preset)->setValueNotifyingHost ((float) (block / 300) / 24.0f);
            }

            done = true;
        });

    juce::Image image (juce::Image::ARGB, 480, 270, true, juce::SoftwareImageType());

    for (int round = 0; ! done.load(); ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        editor.refreshFromProcessor();
        editor.timerCallback();

        if (round % 10 == 0)
        {
            // Every tenth round starts a user edit and commits it, so the history changes while
            // automation arrives.
            EditorTestAccess (editor).densitySlider.onUserEdit();
            EditorTestAccess (editor).history.commitPendingEdit();
        }

        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    audio.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! EditorTestAccess (editor).history.isEditPending(); }));
}
