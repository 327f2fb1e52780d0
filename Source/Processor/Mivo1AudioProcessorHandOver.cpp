#include "Processor/Mivo1AudioProcessor.h"

#include <chrono>
#include <utility>

void Mivo1AudioProcessor::handOverToMessageThread (const std::function<void (juce::uint64)>& recordRequest)
{
    juce::uint64 request;
    {
        const SpinLock::ScopedLock lock (pendingStateLock);
        request = ++newestHandOver;
        recordRequest (request);
    }

    triggerAsyncUpdate();
    waitForHandOver (request);
}

// Bounded, since the message thread may be blocked on this very thread; the request then follows when it is free.
void Mivo1AudioProcessor::waitForHandOver (juce::uint64 request)
{
    constexpr auto longestWait = std::chrono::seconds (1);
    std::unique_lock<std::mutex> lock (settledHandOverLock);
    handOverSettled.wait_for (lock, longestWait, [&] { return settledHandOver >= request; });
}

// Message thread: the newest restore and program change that host threads handed over, in the order they asked.
void Mivo1AudioProcessor::carryOutHandedOverWork()
{
    juce::MemoryBlock state;
    juce::uint64 stateRequest, programRequest, newest;
    int program;
    {
        const SpinLock::ScopedLock lock (pendingStateLock);
        state.swapWith (pendingState);
        stateRequest = pendingStateRequest;
        program = std::exchange (pendingHostProgram, -1);
        programRequest = pendingProgramRequest;
        newest = newestHandOver;
    }

    const auto restored = ! state.isEmpty() && applyStateFromBinary (state.getData(), (int) state.getSize());

    // A restored state replaces the program asked for before it, not one asked for after it.
    if (program >= 0 && ! (restored && stateRequest > programRequest))
        loadFactoryPreset (program, PresetLoad::unlessCurrentProgram);

    // The host threads that wait go on first: a host that handles our notification on that very thread would
    // otherwise wait for us in turn.
    settleHandOversUpTo (newest);

    if (restored)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

// Message thread: requests up to this one are superseded by what the message thread did itself.
void Mivo1AudioProcessor::dropHandOversUpTo (juce::uint64 request)
{
    {
        const SpinLock::ScopedLock lock (pendingStateLock);

        if (pendingStateRequest <= request)
            pendingState.reset();

        if (pendingProgramRequest <= request)
            pendingHostProgram = -1;
    }

    settleHandOversUpTo (request);
}

void Mivo1AudioProcessor::settleHandOversUpTo (juce::uint64 request)
{
    {
        const std::lock_guard<std::mutex> lock (settledHandOverLock);
        settledHandOver = juce::jmax (settledHandOver, request);
    }

    handOverSettled.notify_all();
}
