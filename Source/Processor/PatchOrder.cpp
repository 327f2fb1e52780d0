/*
 * The write side of the sequence lock and the slot where audio-thread changes wait. A write turns
 * the counter odd and its end turns it even again. A left change packs its number and preset index
 * into one atomic word.
 */
#include "Processor/PatchOrder.h"

#include "Platform/Platform.h"

namespace
{
constexpr int presetBits = 8;
// The low byte holds the preset index plus one, and the bits above it hold the change's number.
constexpr PatchOrder::Number presetMask = (1u << presetBits) - 1;
}

bool PatchOrder::tryBeginWrite() noexcept
{
    auto count = writes.load (std::memory_order_relaxed);
    // A write can begin only from an even count, and the exchange fails if another thread made it
    // odd first; nothing waits here.
    return (count & 1) == 0 && writes.compare_exchange_strong (count, count + 1, std::memory_order_acquire);
}

void PatchOrder::beginWrite() noexcept
{
    // The audio thread writes a few parameters at most; let it run.
    while (! tryBeginWrite())
        Platform::yieldThread();
}

void PatchOrder::endWrite() noexcept
{
    writes.fetch_add (1, std::memory_order_release);
}

void PatchOrder::leaveChange (Number number, int presetIndex) noexcept
{
    // For example, number 5 with preset 3 packs to (5 << 8) | 4 = 1284; the plus one keeps zero
    // free to mean nothing left.
    const auto change = (number << presetBits) | (Number) (presetIndex + 1);
    auto waiting = left.load();

    // A failed exchange reloads waiting, so the loop ends once the slot holds an equal or newer
    // number, or this change is stored.
    while ((waiting >> presetBits) < number && ! left.compare_exchange_weak (waiting, change))
    {
    }
}

bool PatchOrder::takeLeftChange (Number& number, int& presetIndex) noexcept
{
    const auto change = left.exchange (0);

    if (change == 0)
        return false;

    number = change >> presetBits;
    presetIndex = (int) (change & presetMask) - 1;
    return true;
}
