#pragma once

#include "Processor/PatchState.h"
#include "Processor/SpinLock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

/** Every change of the whole patch — a restore, a program, a move of "Preset", a preset or an undo step from the
    editor — applied in the order it was asked for, by one thread at a time.

    A change applies on the thread that asks for it, before the call returns, so that what a host reads, hears and
    saves next never waits for the message thread to run. Only when that cannot be (the message thread is applying
    and may be calling into this very host, the change arrives inside another one's apply, or it is asked for inside
    a parameter's listener call while another thread applies) does it wait in the queue, which the applying thread
    empties before it lets go. The audio thread never waits: a move of "Preset" inside a block is kept in a slot of
    its own and applied at the start of the block, unless another thread is applying, which then takes it in its
    turn. */
class PatchChanges
{
public:
    struct Change
    {
        enum class Kind
        {
            restore,         // `state` is a saved state blob
            program,         // the host chose program `presetIndex`
            presetParameter, // the "preset" parameter moved to `presetIndex`
            patch,           // `patch` as it stands: the editor's preset loads and undo steps
            phrase,          // a parameter of the phrase moved: a new phrase for what the parameters hold now
            parameter        // the host set parameter `parameterIndex` to the normalised `value`: it is set again
        };

        Kind kind = Kind::patch;
        int presetIndex = 0;
        juce::MemoryBlock state;
        PatchState patch;
        int parameterIndex = -1;
        float value = 0.0f;
    };

    /** At most this many changes apply in one go; a host that answers each of them with another one has the rest
        applied by the next tick. */
    static constexpr int maxChangesInOneGo = 4;

    /** Applies one change on the thread that applies; never runs on two threads at once. */
    std::function<void (const Change&)> apply;
    /** Applies a move of "Preset" on the audio thread: must neither allocate nor wait. */
    std::function<void (int presetIndex)> applyPresetOnAudioThread;

    /** Where a change is asked for. Inside a parameter's listener call JUCE holds a lock of that parameter, which a
        thread applying a change takes to set it: there no thread waits for another one's apply, and only inside a
        call of "preset" does an apply set the other parameters, so that their locks are always taken in one order.
        What such a caller may not apply waits for its turn: the applying thread's loop, a later change or the
        message thread's next tick takes it. */
    enum class AskedFrom
    {
        outsideParameterCalls,
        presetCall,
        otherParameterCall // applies only what sets no parameter
    };

    /** Any thread but the audio thread: applies the change and whatever waits before it, unless it must wait. */
    void submit (Change change, AskedFrom from = AskedFrom::outsideParameterCalls);

    /** Inside a parameter's listener call: a host's change of that parameter, in place already. It waits in the
        queue only while a change asked for before it applies or waits, which would otherwise undo it. */
    void submitInTurn (Change change);

    /** Audio thread, inside a block: the "preset" parameter moved. The newest move counts. */
    void submitPresetFromAudioThread (int presetIndex) noexcept;
    /** Audio thread, at the start of a block: applies a move of "Preset" unless another thread is applying. */
    void applyOnAudioThread() noexcept;

    /** Message thread, on its tick, and a new instance as it is made: applies whatever still waits, then runs `work`
        while no change can apply. */
    void applyWaiting (const std::function<void()>& work);

    /** Runs `read` while no change applies, so that it sees the patch whole; on a host's thread while the message
        thread applies, it runs at once instead, since it must not wait for that thread. */
    void readWhole (const std::function<void()>& read);

    /** True while this thread applies a change: what it changes is not a new change. */
    bool isApplyingHere() const noexcept { return applyingThread.load() == std::this_thread::get_id(); }

private:
    enum Owner : int
    {
        nobody,
        messageThread,
        messageThreadWorking,
        otherThread,
        otherThreadReading,
        audioThread
    };

    struct Waiting
    {
        Change change;
        juce::uint64 serial;
    };

    bool acquire (Owner owner, bool mayWait = true) noexcept;
    void release() noexcept;
    static Owner ownerOfThisThread();
    // Whether the owner may be setting parameters, which takes their locks.
    static bool mayBeSettingParameters (int owner) noexcept;
    // Applies what waits, oldest first, at most `budget` changes and, when asked to, only up to the first that sets
    // a parameter; returns how many it applied.
    int applyInOrder (int budget, bool onlyWhatSetsNoParameter);
    bool takeNext (Change& change, bool onlyWhatSetsNoParameter);
    bool isQueueEmpty();
    bool hasWaiting();

    std::atomic<int> owner{ nobody };
    std::atomic<std::thread::id> applyingThread{};
    std::atomic<juce::uint64> nextSerial{ 0 };
    juce::uint64 lastAppliedSerial = 0; // only the owner touches it

    SpinLock queueLock;
    std::deque<Waiting> queue; // in serial order, under queueLock

    // The audio thread's move of "Preset": its serial in the upper bits, the preset index plus one in the low byte.
    std::atomic<juce::uint64> audioPresetMove{ 0 };
};
