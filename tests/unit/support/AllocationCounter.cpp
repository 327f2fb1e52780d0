/*
 * Replaces the global operator new and delete forms for the test binary so that every allocation
 * goes through malloc and every release through free. An allocation is counted only on its own
 * thread, and only while at least one ScopedAllocationCounter lives there. Counters may nest: each
 * one records the running total when it is made and reports the difference since then.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Number of live counters on this thread, so an inner counter ending does not stop an outer one
// from counting.
thread_local int armedDepth = 0;
// Never reset; each counter subtracts its own starting value instead.
thread_local std::size_t allocationCount = 0;

void* allocate (std::size_t size)
{
    if (armedDepth > 0)
        ++allocationCount;

    // Asking for one byte when size is zero keeps malloc from returning null for a request that
    // succeeded.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationCount)
{
    ++armedDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --armedDepth;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationCount - startCount;
}

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

// Counts like the throwing form, but turns the failure into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

#ifndef __cpp_sized_deallocation
// The sized forms, which <new> declares only where the compiler deallocates by size (GCC does, clang 14 does not).
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

// Every block came from malloc, so the size is not needed.
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
