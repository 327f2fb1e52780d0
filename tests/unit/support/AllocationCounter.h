#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a ScopedAllocationCounter is alive, so a test can
// prove that an audio-thread function allocates nothing.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
