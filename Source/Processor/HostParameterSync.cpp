#include "Processor/HostParameterSync.h"

namespace
{
juce::uint32 bitOf (int index) noexcept
{
    return 1u << (juce::uint32) index;
}

juce::uint32 now() noexcept
{
    return juce::Time::getMillisecondCounter();
}
}

HostParameterSync::HostParameterSync (const Parameters& parametersInHostOrder, const HostComponentHandler& hostHandler)
    : parameters (parametersInHostOrder)
    , host (hostHandler)
{
}

void HostParameterSync::noteReplaced (int index, float value, Origin origin) noexcept
{
    states[(size_t) index].current = value;

    // What the wrapper does not tell at once waits for the message thread, which announces it only after the host's
    // call returned: an edit the host made since would be overtaken. Inside the host's own call its handler hears.
    const auto waitsForMessageThread = origin.insideHostCall || ! origin.onMessageThread;
    const auto toldThroughHandler =
        waitsForMessageThread && origin.inHostsOwnCall && host.tell (parameters[(size_t) index]->paramID, value);

    // On the message thread outside a host call the wrapper tells the host at once; elsewhere outside one it keeps
    // the value for the outgoing values of the next block, where a later change by the host would leave it behind.
    // Inside a host's call it passes nothing on.
    if (! origin.insideHostCall || origin.onAudioThread || toldThroughHandler)
        noteTold (index, value);

    if (origin.insideHostCall && ! origin.onAudioThread)
        announceToBlocks (index);
    else if (! origin.onMessageThread)
        waitingForBlock |= bitOf (index);

    if (waitsForMessageThread && ! toldThroughHandler)
        messageAnnouncements |= bitOf (index);
}

bool HostParameterSync::isNewChange (int index, float normalised) noexcept
{
    auto& state = states[(size_t) index];

    if (state.puttingBack.exchange (false))
        return false;

    const auto current = state.current.load();

    if (normalised == current || ! mayStillComeBack (state, normalised))
    {
        state.current = normalised;

        // The value the wrapper keeps for the next block would take the host back to the plug-in's.
        if ((waitingForBlock.load() & bitOf (index)) != 0)
            announceToBlocks (index);

        return true;
    }

    state.puttingBack = true;
    parameters[(size_t) index]->setValueNotifyingHost (current);
    // The host holds the late value now and, inside its own call, hears nothing of the value put back.
    announceToBlocks (index);
    messageAnnouncements |= bitOf (index);
    return false;
}

void HostParameterSync::noteUnannouncedHostChange (int index) noexcept
{
    messageAnnouncements |= bitOf (index);
}

void HostParameterSync::noteHostCall() noexcept
{
    lastHostCallMs = now();
}

void HostParameterSync::announceOnAudioThread() noexcept
{
    for (auto& state : states)
        for (auto& told : state.told)
            if (told.blocksSince.load() < handBackBlocks)
                ++told.blocksSince;

    announce (nextBlockAnnouncements.exchange (laterBlockAnnouncements.exchange (0)));
    // This block's outgoing values carry what the wrapper kept.
    waitingForBlock = 0;
}

bool HostParameterSync::announceOnMessageThread()
{
    // A host that hands its calls on from a timer of its own would let an announcement made meanwhile overtake
    // them: what is announced waits until the host has been quiet for a while.
    if (now() - lastHostCallMs.load() < hostQuietMs)
        return false;

    announce (messageAnnouncements.exchange (0));
    return true;
}

void HostParameterSync::noteTold (int index, float value) noexcept
{
    auto& state = states[(size_t) index];
    const auto slot = (state.newestTold.load() + 1) % (int) state.told.size();
    auto& told = state.told[(size_t) slot];
    told.value = value;
    told.atMs = now();
    told.blocksSince = 0;
    state.newestTold = slot;
}

bool HostParameterSync::mayStillComeBack (const Parameter& parameter, float value) const noexcept
{
    for (const auto& told : parameter.told)
    {
        const auto age = now() - told.atMs.load();

        if (told.value.load() == value && age < handBackLongestMs &&
            (age < handBackShortestMs || told.blocksSince.load() < handBackBlocks))
            return true;
    }

    return false;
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
    {
        if ((indexes & 1) == 0)
            continue;

        if (auto* parameter = parameters[(size_t) index])
        {
            const auto value = parameter->getValue();
            noteTold (index, value);
            parameter->sendValueChangedMessageToListeners (value);
        }
    }
}
