#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Waits for `done`, running `step` between looks, for at most `limit`; false when it never came. A test waits for
// what it checks, never for a fixed time: a busy machine may take much longer than a quiet one.
inline bool waitUntil (
    const std::function<bool()>& done, const std::function<void()>& step = [] { std::this_thread::yield(); },
    std::chrono::milliseconds limit = std::chrono::seconds (10))
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;

    while (! done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;

        step();
    }

    return true;
}
