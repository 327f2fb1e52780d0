/*
 * Six threads each enter a SpinLock-guarded section 20000 times. The final count must be 120000,
 * and a shared occupancy counter flags any moment when two threads were inside together.
 */
#include "Processor/SpinLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (SpinLock, KeepsCriticalSectionsApartUnderContention)
{
    SpinLock lock;
    long long counter = 0;
    int inside = 0;
    bool overlapped = false;
    constexpr int threads = 6, rounds = 20000;

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    const SpinLock::ScopedLock scoped (lock);
                    // Reads 1 only when this thread is alone inside the lock.
                    overlapped = overlapped || ++inside != 1;
                    ++counter;
                    --inside;
                }
            });

    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (counter, (long long) threads * rounds);
    EXPECT_FALSE (overlapped);
}
