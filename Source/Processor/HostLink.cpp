#include "Processor/HostLink.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

juce::uint32 HostLink::hostIdOf (const juce::String& parameterId) noexcept
{
    // The hash of the ID without its top bit, as JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS (on by default) has the
    // wrapper make it; saved projects hold these numbers.
    return (juce::uint32) parameterId.hashCode() & 0x7fffffffu;
}

HostLink::Value HostLink::programValue (int program, int numPrograms) noexcept
{
    // The wrapper's program parameter ('prst'), with one step per program.
    constexpr juce::uint32 programId = 0x70727374;
    return { programId, (double) program / (double) juce::jmax (1, numPrograms - 1) };
}

void HostLink::listenerAdded (juce::AudioProcessorListener* listener)
{
    // The wrapper's controller is the only listener that is also an edit controller.
    if (auto* found = dynamic_cast<Steinberg::Vst::IEditController*> (listener))
    {
        const std::lock_guard<std::mutex> hold (lock);
        controller = static_cast<Steinberg::Vst::EditController*> (found);
        controllerListener = listener;
    }
}

void HostLink::listenerRemoved (juce::AudioProcessorListener* listener)
{
    const std::lock_guard<std::mutex> hold (lock);

    if (listener == controllerListener)
    {
        controller = nullptr;
        controllerListener = nullptr;
    }
}

bool HostLink::copyToController (const Value* values, int count)
{
    const std::lock_guard<std::mutex> hold (lock);

    if (controller == nullptr)
        return false;

    auto anyDiffered = false;

    for (int i = 0; i < count; ++i)
    {
        // The base class's setter: the wrapper's own would set the plug-in's parameter, or its program, back.
        if (auto* parameter = controller->getParameterObject (values[i].hostId))
            anyDiffered = parameter->Steinberg::Vst::Parameter::setNormalized (values[i].normalised) || anyDiffered;
    }

    return anyDiffered;
}

void HostLink::askHostToReadValues()
{
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;

    {
        const std::lock_guard<std::mutex> hold (lock);

        if (controller != nullptr)
            handler = controller->getComponentHandler();
    }

    // Outside the lock: the host may call back into the plug-in from here.
    if (handler != nullptr)
        handler->restartComponent (Steinberg::Vst::kParamValuesChanged);
}
