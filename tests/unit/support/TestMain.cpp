#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#if JUCE_MODULE_AVAILABLE_juce_events
#include <juce_events/juce_events.h>
#endif

#include <cstdlib>

namespace
{
int runAllTests()
{
#if JUCE_MODULE_AVAILABLE_juce_events
    // Processor and controls need JUCE's message loop; the engine's tests link no more than JUCE's core.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
#endif
    return RUN_ALL_TESTS();
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The plug-in keeps its files under the user's home; tests get a home of their own.
    char homeTemplate[] = "/tmp/mivo-test-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);

    if (home == nullptr)
        return 1;

    setenv ("HOME", home, 1);

    // The tests need no display. Without one named, JUCE connects to display :0, where a host test's Xvfb may be
    // running at the same time; when that server stops, it takes this process with it.
    setenv ("DISPLAY", ":mivo-tests-use-no-display", 1);

    const auto result = runAllTests();
    juce::File (home).deleteRecursively();
    return result;
}
