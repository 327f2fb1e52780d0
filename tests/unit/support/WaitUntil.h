#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Waits for `done`, running `step` between looks, for at most ten seconds; false when it never came. A test waits
// for what it checks, never for a fixed time: a busy machine may take much longer than a quiet one.
inline bool waitUntil (
    const std::function<bool()>& done, const std::function<void()>& step = [] { std::this_thread::yield(); })
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;

        step();
    }

    return true;
}
