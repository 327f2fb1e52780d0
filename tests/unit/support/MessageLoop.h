#pragma once

#include "WaitUntil.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Runs the message loop until `done`, for at most `limit`; false when it never came.
inline bool runMessageLoopUntil (const std::function<bool()>& done,
                                 std::chrono::milliseconds limit = std::chrono::seconds (10))
{
    return waitUntil (
        done, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }, limit);
}

// Runs the message loop until every message posted before this call has been handled: the loop takes them in
// the order they came, so one posted now comes after them. A fixed spell of the loop may end before a busy machine
// gets to them.
inline bool runPostedMessages()
{
    const auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return runMessageLoopUntil ([&] { return reached->load(); });
}
