/*
 * Queues callbacks with absolute due times in one lazily made singleton timer. Each tick runs, in
 * the order they were added, every call whose time has come, then rearms the timer for the
 * earliest call still waiting. The singleton is a DeletedAtShutdown, so calls still waiting at
 * shutdown are destroyed with it and never run.
 */
#include "Controls/DelayedCall.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every waiting call, in one timer that JUCE deletes when it shuts down.
class DelayedCalls final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // Clears the singleton pointer so a later getInstance builds a fresh object instead of
    // returning this deleted one.
    ~DelayedCalls() override { clearSingletonInstance(); }

    void add (int delayMs, std::function<void()> function)
    {
        // The due time is absolute on the high-resolution millisecond counter, so calls added at
        // different moments compare directly.
        waiting.push_back ({ juce::Time::getMillisecondCounterHiRes() + delayMs, std::move (function) });
        startTimerForNextDue();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DelayedCalls)

private:
    struct Call
    {
        double dueMs;
        std::function<void()> function;
    };

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // stable_partition moves due calls to the front and keeps their insertion order, so calls
        // due together run first-added first.
        const auto firstWaiting =
            std::stable_partition (waiting.begin(), waiting.end(), [now] (const auto& c) { return c.dueMs <= now; });
        // Due calls are moved out and erased before any of them runs, so a call that adds another
        // only changes waiting and never the list being walked.
        const std::vector<Call> due (std::make_move_iterator (waiting.begin()), std::make_move_iterator (firstWaiting));
        waiting.erase (waiting.begin(), firstWaiting);

        // A call may add another; it waits for a later turn.
        for (const auto& call : due)
            call.function();

        startTimerForNextDue();
    }

    void startTimerForNextDue()
    {
        if (waiting.empty())
        {
            stopTimer();
            return;
        }

        const auto next = std::min_element (waiting.begin(), waiting.end(),
                                            [] (const auto& a, const auto& b) { return a.dueMs < b.dueMs; });
        const auto remainingMs = next->dueMs - juce::Time::getMillisecondCounterHiRes();
        // Rounded up and at least 1 ms: 0.3 ms left gives 1, and an overdue call with a negative
        // remainder also gives 1.
        startTimer (juce::jmax (1, (int) std::ceil (remainingMs)));
    }

    std::vector<Call> waiting;
};

JUCE_IMPLEMENT_SINGLETON (DelayedCalls)
}

void callAfterDelayUntilShutdown (int delayMs, std::function<void()> function)
{
    // The first call creates the singleton.
    DelayedCalls::getInstance()->add (delayMs, std::move (function));
}
