#pragma once

#include "WaitUntil.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Runs the message loop until the condition holds or the time is up; true when it held.
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return waitUntil (
        condition, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); },
        std::chrono::milliseconds (timeoutMs));
}

// For checks that nothing happens meanwhile.
inline void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

// Runs the message loop until every message posted before this call has been handled: the loop takes them in
// the order they came, so one posted now comes after them. A fixed spell of the loop may end before a busy machine
// gets to them.
inline bool pumpPostedMessages()
{
    const auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpMessagesUntil ([&] { return reached->load(); });
}
