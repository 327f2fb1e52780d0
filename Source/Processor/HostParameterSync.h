#pragma once

#include "Processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Keeps the host's copy of the parameters in step when the plug-in changes many of them at once.

    JUCE's wrapper passes on no change made while the host is inside a parameter call of its own or a state
    restore, so those values are announced again: on the next blocks, whose outgoing parameter values some hosts
    read, and on the message thread, the only place from which other hosts learn of a change. A value announced
    from the message thread comes back from such a host with its next block as a change of the host's own; when a
    newer change replaced it meanwhile, that echo is late and must not undo the newer change. */
class HostParameterSync
{
public:
    using Parameters = std::array<juce::RangedAudioParameter*, ParameterIds::numParameters>;

    explicit HostParameterSync (const Parameters& parametersInHostOrder);

    /** Where a change was made, which decides how the host still has to hear of it. */
    struct Origin
    {
        bool onAudioThread = false;
        bool onMessageThread = false;
        /** Inside a host's parameter call or state restore, where the wrapper passes nothing on. */
        bool insideHostCall = false;
    };

    /** A change of the whole patch moved parameter `index` from the normalised value `before` to `after`. */
    void noteReplaced (int index, float before, float after, Origin origin) noexcept;

    /** A parameter changed from outside (the host or a control) to this normalised value: false when the host
        handed back, late, a value that a newer change replaced (which is then put back at once and told the host
        again), or when it is the value being put back. */
    bool isNewChange (int index, float normalised) noexcept;

    /** Audio thread, every block: announces what waits for a block and ages the echoes' time. */
    void announceOnAudioThread() noexcept;
    /** Message thread: announces what waits for the message thread. */
    void announceOnMessageThread();
    bool hasMessageThreadAnnouncements() const noexcept { return messageAnnouncements.load() != 0; }

private:
    // How long an echo may still come: the blocks that carry it, or the host's own timer when it hands back
    // through the parameter calls; never longer than a host that stopped processing could make a real change wait.
    static constexpr int echoBlocks = 2;
    static constexpr juce::uint32 echoMinimumMs = 100, echoMaximumMs = 2000;

    // The normalised values of one parameter around its last replacement: the one it replaced and the one it
    // gave, either of which the host may still hand back, and the one the parameter is to hold now, which is the
    // replacement's or a newer one from the host.
    struct Replacement
    {
        std::atomic<float> before{ -1.0f }, after{ -1.0f }, current{ -1.0f };
        std::atomic<int> blocksLeft{ 0 };
        std::atomic<juce::uint32> madeAtMs{ 0 };
        std::atomic<bool> puttingBack{ false };
    };

    bool mayStillEcho (const Replacement& replacement) const noexcept;
    void announceToBlocks (int index) noexcept;
    void announce (juce::uint32 indexes) noexcept;

    const Parameters parameters;
    std::array<Replacement, ParameterIds::numParameters> replacements;
    // One bit per parameter: announced with the next block, with the one after it, and on the message thread;
    // changed off the message thread, with the value kept by the wrapper for the next block.
    std::atomic<juce::uint32> nextBlockAnnouncements{ 0 }, laterBlockAnnouncements{ 0 }, messageAnnouncements{ 0 };
    std::atomic<juce::uint32> waitingForBlock{ 0 };
};
