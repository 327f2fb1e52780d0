#pragma once

#include "Processor/HostComponentHandler.h"
#include "Processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Keeps the host's copy of the parameters in step when the plug-in changes many of them at once.

    JUCE's wrapper passes on no change made while the host is inside a parameter call of its own or a state
    restore, so those values are announced again: on the next blocks, whose outgoing parameter values some hosts
    read, and on the message thread, the only place from which other hosts learn of a change. The message thread
    tells the host only after the host's call has returned, when an edit the host has made since may still wait in
    its queue for the plug-in and is then overtaken: what a host's program or restore changed is told through the
    host's handler instead, on the host's thread before that call returns.

    Whatever the host hears it may hand back later as a change of its own: with its next block, or from a timer that
    delivers its calls. When a newer change has replaced such a value meanwhile, the handed-back value is late and
    must not undo the newer change: it is put back at once and told the host again. */
class HostParameterSync
{
public:
    using Parameters = std::array<juce::RangedAudioParameter*, ParameterIds::numParameters>;

    HostParameterSync (const Parameters& parametersInHostOrder, const HostComponentHandler& hostHandler);

    /** Where a change was made, which decides how the host still has to hear of it. */
    struct Origin
    {
        bool onAudioThread = false;
        bool onMessageThread = false;
        /** Inside a host's parameter call or state restore, where the wrapper passes nothing on. */
        bool insideHostCall = false;
        /** In a host's call on its own thread that returns only once the change is made (a program, a restore):
            the host's handler can hear of it there. */
        bool inHostsOwnCall = false;
    };

    /** A change of the whole patch set parameter `index` to the normalised value `value`. */
    void noteReplaced (int index, float value, Origin origin) noexcept;

    /** A parameter changed from outside (the host or a control) to this normalised value: false when the host
        handed back late a value the plug-in told it before a newer change (the newer value is then put back and
        told again), or when it is the value being put back. */
    bool isNewChange (int index, float normalised) noexcept;

    /** The host changed parameter `index` inside its own parameter call or block, where JUCE's edit controller does
        not learn of it. A host told that the program changed reads every value back from that controller: after a
        move of "preset" it would read the preset before the move and load it again, so the message thread
        announces the value before it tells of the program. */
    void noteUnannouncedHostChange (int index) noexcept;

    /** The host called in from a thread other than the audio thread. */
    void noteHostCall() noexcept;

    /** Audio thread, every block: announces what waits for a block. */
    void announceOnAudioThread() noexcept;
    /** Message thread: announces what waits for the message thread, once the host has been quiet for a while;
        false while it waits for that. */
    bool announceOnMessageThread();

private:
    // A value told to the host, which it may hand back until two blocks have passed (then its queue of changes for
    // the plug-in has gone out) or, without blocks, a while; a host that hands back through its own timer does so
    // well within the shortest time.
    struct Told
    {
        std::atomic<float> value{ -1.0f };
        std::atomic<juce::uint32> atMs{ 0 };
        std::atomic<int> blocksSince{ 0 };
    };

    struct Parameter
    {
        // The two values told last, and the one the parameter is to hold: the plug-in's or a newer one of the host.
        std::array<Told, 2> told;
        std::atomic<int> newestTold{ 0 };
        std::atomic<float> current{ -1.0f };
        std::atomic<bool> puttingBack{ false };
    };

    static constexpr int handBackBlocks = 2;
    static constexpr juce::uint32 handBackShortestMs = 100, handBackLongestMs = 2000;
    static constexpr juce::uint32 hostQuietMs = 50;

    void noteTold (int index, float value) noexcept;
    bool mayStillComeBack (const Parameter& parameter, float value) const noexcept;
    void announceToBlocks (int index) noexcept;
    void announce (juce::uint32 indexes) noexcept;

    const Parameters parameters;
    const HostComponentHandler& host;
    std::array<Parameter, ParameterIds::numParameters> states;
    // One bit per parameter: announced with the next block, with the one after it, and on the message thread;
    // changed off the message thread, with the value kept by the wrapper for the next block.
    std::atomic<juce::uint32> nextBlockAnnouncements{ 0 }, laterBlockAnnouncements{ 0 }, messageAnnouncements{ 0 };
    std::atomic<juce::uint32> waitingForBlock{ 0 };
    std::atomic<juce::uint32> lastHostCallMs{ 0 };
};
