#pragma once

#include <juce_events/juce_events.h>

/** How the editor hears that the processor's patch changed behind its back. */
class PatchChangeView
{
public:
    virtual ~PatchChangeView() = default;

    /** How many saved states were restored: the editor reads everything again when it moves. */
    virtual int getStateRestoreCount() const noexcept = 0;
    /** Moves with every change of the whole patch, which sets the parameters without their listeners. */
    virtual juce::uint32 getPatchVersion() const noexcept = 0;
    /** Tells the editor, on the message thread, that the patch changed: a whole patch, or a parameter moved. */
    virtual juce::ChangeBroadcaster& getPatchChangeBroadcaster() noexcept = 0;
};
