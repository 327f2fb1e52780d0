/*
 * Measures what the editor costs to paint and what the audio block costs while an open editor
 * refreshes beside it. PlayingEditor holds a processor playing the densest phrase over eight
 * roots, with an editor on its views, and each advance runs one block, the deferred work and one
 * grid frame. The two paint benchmarks advance outside the timed part and time only painting into
 * a software image. processBlockWithEditor builds, runs and destroys the processor and editor on a
 * thread of their own, which hands over through the ready and stop flags, while the benchmark
 * thread times processBlock.
 */
#include "Editor/EditorComponent.h"

#include "DensestPlay.h"
#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "ProcessorTestAccess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int roots = 8;

struct PlayingEditor
{
    PlayingEditor()
    {
        playDensest (processor, midi, roots, sampleRate, blockSize);
        // Twenty blocks (512 samples each, about 0.21 s at 48 kHz) let the phrase start and the
        // grid light pads before anything is measured.
        for (int i = 0; i < 20; ++i)
            advance();
    }

    // One block of audio, the processor's regeneration and one frame of the grid's animation.
    void advance()
    {
        processor.processBlock (buffer, midi);
        // The note-ons take effect only in the first block; no note-off follows, so the roots stay
        // held.
        midi.clear();
        ProcessorTestAccess::runDeferredWork (processor);
        EditorTestAccess (editor).gridPanel.timerCallback();
    }

    // Declared first so that JUCE is initialised before the processor and editor are built and
    // shut down only after both are destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Mivo1AudioProcessor processor;
    EditorComponent editor{ processor.getEditorViews(), unreachableManifestUrl() };
    juce::AudioBuffer<float> buffer{ 2, blockSize };
    juce::MidiBuffer midi;
    // Cleared and in software, so painting is measured as CPU rendering at the editor's full size.
    juce::Image image{ juce::Image::ARGB, EditorComponent::editorWidth, EditorComponent::editorHeight, true,
                       juce::SoftwareImageType() };
};

// The whole editor with every child, as after opening it or uncovering it.
void paintWholeEditor (benchmark::State& state)
{
    PlayingEditor playing;

    for (auto _ : state)
    {
        // Advancing is kept out of the timing, so each iteration counts painting alone.
        state.PauseTiming();
        playing.advance();
        state.ResumeTiming();

        juce::Graphics g (playing.image);
        playing.editor.paintEntireComponent (g, true);
    }
}

// What one frame of the pad grid's animation repaints: its own area of the editor.
void paintGridFrame (benchmark::State& state)
{
    PlayingEditor playing;
    const auto gridArea = EditorTestAccess (playing.editor).gridPanel.getBounds();

    for (auto _ : state)
    {
        state.PauseTiming();
        playing.advance();
        state.ResumeTiming();

        juce::Graphics g (playing.image);
        // Clipping to the grid's bounds leaves out every part of the editor that lies outside it.
        g.reduceClipRegion (gridArea);
        playing.editor.paintEntireComponent (g, true);
    }
}

// The audio block with host automation, with the editor closed (0) or open (1) and refreshing and painting on a
// message thread of its own, as hosts run it.
void processBlockWithEditor (benchmark::State& state)
{
    const auto editorOpen = state.range (0) != 0;
    std::unique_ptr<Mivo1AudioProcessor> processor;
    juce::MidiBuffer midi;
    std::atomic<bool> ready{ false }, stop{ false };

    // Everything that needs the message manager is made, used and destroyed on this thread, which
    // owns the JUCE initialiser.
    std::thread messageThread (
        [&]
        {
            const juce::ScopedJuceInitialiser_GUI juceInitialiser;
            processor = std::make_unique<Mivo1AudioProcessor>();
            playDensest (*processor, midi, roots, sampleRate, blockSize);
            auto editor =
                editorOpen ? std::make_unique<EditorComponent> (processor->getEditorViews(), unreachableManifestUrl())
                           : nullptr;
            juce::Image image (juce::Image::ARGB, EditorComponent::editorWidth, EditorComponent::editorHeight, true,
                               juce::SoftwareImageType());
            // Set only after the processor exists and its note-ons are queued, so the benchmark
            // thread can use both.
            ready = true;

            while (! stop)
            {
                // Dispatches messages for about 16 ms, roughly one 60 Hz frame, before refreshing
                // and painting again.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (16);

                if (editor != nullptr)
                {
                    EditorTestAccess (*editor).gridPanel.timerCallback();
                    editor->refreshFromProcessor();
                    juce::Graphics g (image);
                    editor->paintEntireComponent (g, true);
                }
            }

            // The editor works on the processor's views, so it goes first.
            editor.reset();
            processor.reset();
        });

    while (! ready)
        std::this_thread::yield();

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto* cutoff = processor->getParameterTree().getParameter (ParameterIds::cutoff);
    int block = 0;

    for (auto _ : state)
    {
        // Sweeps the cutoff through 0.01 to 0.99 and back to 0.0 every 100 blocks, so each block
        // moves it as host automation.
        cutoff->setValueNotifyingHost ((float) (++block % 100) / 100.0f);
        processor->processBlock (buffer, midi);
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The message thread sees stop after its current frame, then tears down; join waits for that.
    stop = true;
    messageThread.join();
}
}

BENCHMARK (paintWholeEditor)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintGridFrame)->Unit (benchmark::kMicrosecond);
// Real time is reported because the benchmark thread's CPU time alone would miss time lost to the
// message thread.
BENCHMARK (processBlockWithEditor)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
