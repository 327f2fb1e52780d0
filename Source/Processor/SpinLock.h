#pragma once

#include <atomic>

/** A lock for short critical sections between non-audio threads. The audio thread never takes one. */
class SpinLock
{
public:
    void enter() noexcept;
    void exit() noexcept;

    /** Holds the lock from its construction to its destruction. */
    class ScopedLock
    {
    public:
        explicit ScopedLock (SpinLock& l) noexcept
            : lock (l)
        {
            lock.enter();
        }
        ~ScopedLock() { lock.exit(); }

        ScopedLock (const ScopedLock&) = delete;
        ScopedLock& operator= (const ScopedLock&) = delete;

    private:
        SpinLock& lock;
    };

private:
    bool tryEnter() noexcept;

    std::atomic<int> state{ 0 };
};
