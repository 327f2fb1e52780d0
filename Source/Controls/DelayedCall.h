#pragma once

#include <functional>

/** As juce::Timer::callAfterDelay: runs the function once on the message thread after the delay. A call still
    waiting when JUCE shuts down (a plug-in unloaded soon after its editor closed) is dropped and freed with the
    rest of JUCE's objects, where JUCE's own would be left behind. Message thread only.
*/
void callAfterDelayUntilShutdown (int delayMs, std::function<void()> function);
