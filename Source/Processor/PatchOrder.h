#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

/** The one point where changes of the whole patch are put in order.

    Every change takes a number as its call arrives; a change lands only when no newer one has landed. Threads other
    than the audio thread take turns (a mutex), then write for a few microseconds while the audio thread waits for
    nothing: while someone writes, the audio thread leaves its change (a factory preset) to the writer, which lands
    it before it lets go. The number of writes doubles as a sequence lock for the audio thread, which reads the
    patch whole or keeps what it read before. */
class PatchOrder
{
public:
    using Number = std::uint64_t;

    /** Any thread: the number of a change, taken as its call arrives. */
    Number take() noexcept { return ++lastTaken; }

    /** Not on the audio thread: the turn of one change or reading of the whole patch. */
    [[nodiscard]] std::unique_lock<std::mutex> waitForTurn() { return std::unique_lock<std::mutex> (turns); }

    /** In its turn: writes, once the audio thread is done with a write of its own. */
    void beginWrite() noexcept;
    /** Any thread, without waiting: false while another thread writes. */
    bool tryBeginWrite() noexcept;
    /** Lets go; the caller then lands what was left to it (takeLeftChange) and lets go again, until none is left. */
    void endWrite() noexcept;

    /** While writing: whether a change of this number is newer than all that landed, and noting that it landed. */
    bool isNewer (Number number) const noexcept { return number > landed; }
    void land (Number number) noexcept { landed = number; }

    /** Any thread: leaves a factory preset for the thread that writes; the newest one left counts. */
    void leaveChange (Number number, int presetIndex) noexcept;
    /** While writing: the change left, if any. */
    bool takeLeftChange (Number& number, int& presetIndex) noexcept;
    bool hasLeftChange() const noexcept { return left.load() != 0; }

    /** The audio thread's reading: a token before, and whether nothing was written between it and now. */
    std::uint32_t beginRead() const noexcept { return writes.load (std::memory_order_acquire); }
    bool isReadWhole (std::uint32_t token) const noexcept
    {
        // A read that also writes, so that it comes after the reads before it: without a fence, which
        // ThreadSanitizer cannot follow.
        return (token & 1) == 0 && writes.fetch_add (0, std::memory_order_acq_rel) == token;
    }

private:
    std::mutex turns;
    // Odd while someone writes.
    mutable std::atomic<std::uint32_t> writes{ 0 };
    std::atomic<Number> lastTaken{ 0 };
    Number landed = 0; // only while writing
    // The change left: its number in the upper bits, the preset index plus one in the low byte.
    std::atomic<Number> left{ 0 };
};
