/*
 * Portable forms of the folder lookups, the thread yield and a monotonic clock, each passing
 * straight to JUCE or the standard library.
 */
#include "Platform/Platform.h"

#include <thread>

namespace Platform
{
juce::File getUserApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

void yieldThread() noexcept
{
    std::this_thread::yield();
}

double getMonotonicSeconds() noexcept
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());
}
}
