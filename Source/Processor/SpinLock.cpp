#include "Processor/SpinLock.h"

#include "Platform/Platform.h"

bool SpinLock::tryEnter() noexcept
{
    int expected = 0;
    return state.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void SpinLock::enter() noexcept
{
    // Twenty quick retries cover the usual few-instruction hold; after that, let the holder run.
    for (int attempt = 0; attempt <= 20; ++attempt)
        if (tryEnter())
            return;

    while (! tryEnter())
        Platform::yieldThread();
}

void SpinLock::exit() noexcept
{
    state.exchange (0, std::memory_order_release);
}
