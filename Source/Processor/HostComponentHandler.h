#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Steinberg
{
class FUnknown;

namespace Vst
{
    class IComponentHandler;
}
}

/** The handler through which a VST3 host hears of changes of the plug-in's parameters, once JUCE's wrapper has
    handed it over.

    JUCE's wrapper tells the host of a change only from its message thread, which may run well after the host's
    call that made it; an edit the host made meanwhile is then overtaken. Through the handler the plug-in tells
    the host of a change made inside the host's own call, on the host's thread, before that call returns. */
class HostComponentHandler
{
public:
    /** The host's handler, or nothing: the wrapper hands it over as the plug-in connects, before the host's calls. */
    void set (Steinberg::FUnknown* hostHandler);

    /** Tells the host that the parameter of this ID now holds this normalised value; false when there is no handler
        or the host refused. Only inside a call of the host on its own thread: the host keeps its handler alive
        while it calls in. */
    bool tell (const juce::String& parameterId, float normalised) const;

    /** The number the host knows a parameter by, made from its ID as JUCE's wrapper makes it. */
    static juce::uint32 hostIdOf (const juce::String& parameterId) noexcept;

private:
    std::atomic<Steinberg::Vst::IComponentHandler*> handler{ nullptr };
};
