#pragma once

#include <juce_core/juce_core.h>

// The few operating-system services the plug-in needs, in one place.
namespace Platform
{
// The user's application-data folder (on Linux the XDG config folder); not created here.
juce::File getUserApplicationDataFolder();

// The folder for temporary files.
juce::File getTemporaryFolder();

// Gives the rest of the processor's time slice away, as a spin lock's back-off.
void yieldThread() noexcept;

// A monotonic clock in seconds for request ages and animations.
double getMonotonicSeconds() noexcept;
}
