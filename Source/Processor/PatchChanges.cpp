#include "Processor/PatchChanges.h"

#include "Platform/Platform.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr int presetBits = 8;
constexpr juce::uint64 presetMask = (1u << presetBits) - 1;

bool isMessageThreadOrNone()
{
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
           juce::MessageManager::existsAndIsCurrentThread();
}
}

void PatchChanges::submit (Change change, AskedFrom from)
{
    {
        const SpinLock::ScopedLock lock (queueLock);
        queue.push_back ({ std::move (change), ++nextSerial });
    }

    // A change asked for inside an apply on this thread follows it: the running apply takes it in its turn.
    if (isApplyingHere())
        return;

    const auto self = ownerOfThisThread();

    // A host's thread may have queued a change while this one applied; it relies on this loop to take it.
    for (int budget = maxChangesInOneGo; budget > 0 && ! isQueueEmpty();)
    {
        if (! acquire (self, from == AskedFrom::outsideParameterCalls))
            return;

        const auto applied = applyInOrder (budget, from == AskedFrom::otherParameterCall);
        release();

        // What waits first is not this caller's to apply.
        if (applied == 0)
            return;

        budget -= applied;
    }
}

void PatchChanges::submitInTurn (Change change)
{
    if (! mayBeSettingParameters (owner.load()) && ! hasWaiting())
        return;

    submit (std::move (change), AskedFrom::otherParameterCall);
}

void PatchChanges::readWhole (const std::function<void()>& read)
{
    const auto self = ownerOfThisThread() == messageThread ? messageThreadWorking : otherThreadReading;

    if (isApplyingHere() || ! acquire (self))
    {
        read();
        return;
    }

    read();
    release();
}

void PatchChanges::applyWaiting (const std::function<void()>& work)
{
    // While it applies, the message thread may call into a host; its other work calls nothing outside the plug-in,
    // so a host's thread may wait for that.
    if (hasWaiting() && acquire (messageThread))
    {
        applyInOrder (maxChangesInOneGo, false);
        release();
    }

    if (acquire (messageThreadWorking))
    {
        work();
        release();
    }
}

void PatchChanges::submitPresetFromAudioThread (int presetIndex) noexcept
{
    const auto serial = ++nextSerial;
    audioPresetMove = (serial << presetBits) | (juce::uint64) (presetIndex + 1);
}

void PatchChanges::applyOnAudioThread() noexcept
{
    auto move = audioPresetMove.load();

    // Whoever applies now takes the move in its turn; one that starts later waits for this block's apply.
    if (move == 0 || ! acquire (audioThread))
        return;

    if (audioPresetMove.compare_exchange_strong (move, 0) && (move >> presetBits) > lastAppliedSerial)
    {
        lastAppliedSerial = move >> presetBits;
        applyPresetOnAudioThread ((int) (move & presetMask) - 1);
    }

    release();
}

PatchChanges::Owner PatchChanges::ownerOfThisThread()
{
    return isMessageThreadOrNone() ? messageThread : otherThread;
}

bool PatchChanges::acquire (Owner self, bool mayWait) noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        int expected = nobody;

        if (owner.compare_exchange_strong (expected, self))
        {
            applyingThread = std::this_thread::get_id();
            return true;
        }

        // The audio thread never waits. Nor does a host's thread wait for the message thread, which may be
        // calling into that host right now; the message thread applies what waits before it lets go. Inside a
        // parameter's listener call, a thread that sets parameters may be waiting for the lock held there.
        const auto hostThread = self == otherThread || self == otherThreadReading;

        if (self == audioThread || (hostThread && expected == messageThread) ||
            (! mayWait && mayBeSettingParameters (expected)))
            return false;

        if (attempt > 20)
            Platform::yieldThread();
    }
}

bool PatchChanges::mayBeSettingParameters (int ownerNow) noexcept
{
    // The message thread's other work and a reading of the whole patch set none.
    return ownerNow == messageThread || ownerNow == otherThread || ownerNow == audioThread;
}

void PatchChanges::release() noexcept
{
    applyingThread = std::thread::id();
    owner = nobody;
}

int PatchChanges::applyInOrder (int budget, bool onlyWhatSetsNoParameter)
{
    Change change;
    int applied = 0;

    for (; applied < budget && takeNext (change, onlyWhatSetsNoParameter); ++applied)
        apply (change);

    return applied;
}

// The oldest change that waits, of the queue and the audio thread's move; a move older than a change already
// applied is dropped, since that change came after it.
bool PatchChanges::takeNext (Change& change, bool onlyWhatSetsNoParameter)
{
    const SpinLock::ScopedLock lock (queueLock);

    for (;;)
    {
        auto move = audioPresetMove.load();
        const auto moveSerial = move >> presetBits;
        const auto moveFirst = move != 0 && (queue.empty() || moveSerial < queue.front().serial);

        if (moveFirst)
        {
            if (onlyWhatSetsNoParameter)
                return false;

            if (! audioPresetMove.compare_exchange_strong (move, 0))
                continue;

            if (moveSerial < lastAppliedSerial)
                continue;

            change = { Change::Kind::presetParameter, (int) (move & presetMask) - 1, {}, {} };
            lastAppliedSerial = moveSerial;
            return true;
        }

        if (queue.empty() || (onlyWhatSetsNoParameter && queue.front().change.kind != Change::Kind::phrase))
            return false;

        change = std::move (queue.front().change);
        lastAppliedSerial = queue.front().serial;
        queue.pop_front();
        return true;
    }
}

bool PatchChanges::isQueueEmpty()
{
    const SpinLock::ScopedLock lock (queueLock);
    return queue.empty();
}

bool PatchChanges::hasWaiting()
{
    return audioPresetMove.load() != 0 || ! isQueueEmpty();
}
