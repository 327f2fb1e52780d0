#include "Processor/HostParameterSync.h"

namespace
{
juce::uint32 bitOf (int index) noexcept
{
    return 1u << (juce::uint32) index;
}
}

HostParameterSync::HostParameterSync (const Parameters& parametersInHostOrder)
    : parameters (parametersInHostOrder)
{
}

void HostParameterSync::noteReplaced (int index, float before, float after, Origin origin) noexcept
{
    auto& replacement = replacements[(size_t) index];
    replacement.before = before;
    replacement.after = after;
    replacement.current = after;
    replacement.blocksLeft = echoBlocks;
    replacement.madeAtMs = juce::Time::getMillisecondCounter();

    if (origin.onAudioThread)
        return;

    // Inside a host's call the wrapper passes nothing on; outside it, off the message thread, it keeps the value
    // for the next block's outgoing values, where a later change by the host would leave it behind.
    if (origin.insideHostCall)
        announceToBlocks (index);
    else if (! origin.onMessageThread)
        waitingForBlock |= bitOf (index);

    // On the message thread outside a host call the wrapper told the host at once.
    if (origin.insideHostCall || ! origin.onMessageThread)
        messageAnnouncements |= bitOf (index);
}

bool HostParameterSync::isNewChange (int index, float normalised) noexcept
{
    auto& replacement = replacements[(size_t) index];

    if (replacement.puttingBack.exchange (false))
        return false;

    const auto handedBackLate = mayStillEcho (replacement) && normalised != replacement.current.load() &&
                                (normalised == replacement.before.load() || normalised == replacement.after.load());

    if (! handedBackLate)
    {
        replacement.current = normalised;

        // The value the wrapper keeps for the next block would now take the host back to the patch's value.
        if ((waitingForBlock.load() & bitOf (index)) != 0)
            announceToBlocks (index);

        return true;
    }

    replacement.puttingBack = true;
    parameters[(size_t) index]->setValueNotifyingHost (replacement.current);
    // The host holds the echo now and, inside its own call, hears nothing of the value put back.
    announceToBlocks (index);
    messageAnnouncements |= bitOf (index);
    return false;
}

void HostParameterSync::announceOnAudioThread() noexcept
{
    announce (nextBlockAnnouncements.exchange (laterBlockAnnouncements.exchange (0)));
    // This block's outgoing values carry what the wrapper kept.
    waitingForBlock = 0;

    for (auto& replacement : replacements)
        if (replacement.blocksLeft.load() > 0)
            --replacement.blocksLeft;
}

void HostParameterSync::announceOnMessageThread()
{
    announce (messageAnnouncements.exchange (0));
}

bool HostParameterSync::mayStillEcho (const Replacement& replacement) const noexcept
{
    const auto elapsed = juce::Time::getMillisecondCounter() - replacement.madeAtMs.load();
    return elapsed < echoMaximumMs && (elapsed < echoMinimumMs || replacement.blocksLeft.load() > 0);
}

void HostParameterSync::announceToBlocks (int index) noexcept
{
    // Twice: a block that runs while the host is still inside the call that made the change is not heard.
    nextBlockAnnouncements |= bitOf (index);
    laterBlockAnnouncements |= bitOf (index);
}

void HostParameterSync::announce (juce::uint32 indexes) noexcept
{
    for (int index = 0; indexes != 0; ++index, indexes >>= 1)
        if ((indexes & 1) != 0)
            if (auto* parameter = parameters[(size_t) index])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
