#include "Processor/HostComponentHandler.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

void HostComponentHandler::set (Steinberg::FUnknown* hostHandler)
{
    // Held without a reference of its own, as JUCE hands it over: the host keeps it while it calls in.
    const Steinberg::FUnknownPtr<Steinberg::Vst::IComponentHandler> found (hostHandler);
    handler = found.get();
}

bool HostComponentHandler::tell (const juce::String& parameterId, float normalised) const
{
    auto* host = handler.load();
    return host != nullptr && host->performEdit (hostIdOf (parameterId), normalised) == Steinberg::kResultOk;
}

// The hash of the parameter's ID without its top bit, as JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS (on by default)
// has the wrapper make it; saved projects hold these numbers.
juce::uint32 HostComponentHandler::hostIdOf (const juce::String& parameterId) noexcept
{
    return (juce::uint32) parameterId.hashCode() & 0x7fffffffu;
}
