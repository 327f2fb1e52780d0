#pragma once

#include <pthread.h>
#include <sched.h>

#include <functional>

// Runs a body on a thread of real-time priority, as hosts run their audio threads. Where the system refuses that
// priority the thread either does not run at all or, when asked, runs at normal priority instead.
class RealtimeThread
{
public:
    enum class WhenRefused
    {
        doNotRun,
        runAtNormalPriority
    };

    explicit RealtimeThread (std::function<void()> bodyToRun, WhenRefused whenRefused = WhenRefused::doNotRun)
        : body (std::move (bodyToRun))
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setinheritsched (&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy (&attributes, SCHED_FIFO);
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min (SCHED_FIFO);
        pthread_attr_setschedparam (&attributes, &priority);
        realtime = pthread_create (&thread, &attributes, run, this) == 0;
        pthread_attr_destroy (&attributes);
        running = realtime || (whenRefused == WhenRefused::runAtNormalPriority &&
                               pthread_create (&thread, nullptr, run, this) == 0);
    }

    ~RealtimeThread() { join(); }

    void join()
    {
        if (running)
            pthread_join (thread, nullptr);

        running = false;
    }

    bool isRealtime() const noexcept { return realtime; }

    static bool isAllowed()
    {
        RealtimeThread probe ([] {});
        return probe.isRealtime();
    }

private:
    static void* run (void* self)
    {
        static_cast<RealtimeThread*> (self)->body();
        return nullptr;
    }

    std::function<void()> body;
    pthread_t thread{};
    bool realtime = false, running = false;
};
