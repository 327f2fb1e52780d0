#include "Editor/BackgroundRequests.h"
#include "Editor/EditorComponent.h"
#include "Processor/ParameterLayout.h"

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIVO_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
size_t heapInUse()
{
#if MIVO_ASAN
    // AddressSanitizer's heap is its own; glibc's figures do not see it.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// glibc's figures count the blocks that its per-thread caches keep for reuse as in use: tens of kilobytes, more than
// an editor's heap. The unit tests run with those caches off (tests/CMakeLists.txt).
bool heapFiguresAreExact()
{
#if MIVO_ASAN
    return true;
#else
    const auto* tunables = std::getenv ("GLIBC_TUNABLES");
    return tunables != nullptr && std::strstr (tunables, "glibc.malloc.tcache_count=0") != nullptr;
#endif
}

// Plays two held keys block after block and moves the density and the seed as host automation would.
class PlayingHost
{
public:
    explicit PlayingHost (Mivo1AudioProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~PlayingHost()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 10);
        auto* density = processor.getParameterTree().getParameter (ParameterIds::density);

        for (int block = 0; ! stop; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();

            if (block % 8 == 0)
                density->setValueNotifyingHost ((float) (block % 100) / 100.0f);

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    Mivo1AudioProcessor& processor;
    std::atomic<bool> stop{ false };
    std::thread thread;
};
}

TEST (EditorLifetime, OpeningAndClosingAHundredTimesWhilePlayingLeavesNothingBehind)
{
    if (! heapFiguresAreExact())
        GTEST_SKIP() << "the heap's figures are exact only with GLIBC_TUNABLES=glibc.malloc.tcache_count=0";

    Mivo1AudioProcessor processor;
    PlayingHost host (processor);

    const auto openAndClose = [&]
    {
        auto editor = std::make_unique<EditorComponent> (processor.getEditorViews(), unreachableManifestUrl());
        pumpMessagesFor (3);
        EditorTestAccess (*editor).densitySlider.onUserEdit();
        editor.reset();
        pumpMessagesFor (1);
    };

    // Fonts, icons and images are made once for the process.
    for (int i = 0; i < 5; ++i)
        openAndClose();

    const auto withoutEditor = heapInUse();
    size_t oneEditor;
    {
        EditorComponent editor (processor.getEditorViews(), unreachableManifestUrl());
        oneEditor = heapInUse() - withoutEditor;
    }

    const auto before = heapInUse();
    for (int i = 0; i < 100; ++i)
        openAndClose();

    // Less than one editor's heap over a hundred openings: not even one editor stayed alive. Each opening's request
    // watchdog holds the request's shared state until it has run, some ten seconds after the opening, and commits
    // armed by the last edit find their history gone.
    const auto grown = [&] { return (long long) heapInUse() - (long long) before; };
    pumpMessagesUntil ([&] { return grown() < (long long) oneEditor; }, RequestTimeLimits().watchdogDelayMs + 10000);
    EXPECT_LT (grown(), (long long) oneEditor) << "one editor holds " << oneEditor;
    EXPECT_GT (oneEditor, 10000u);
}
