#include "Processor/HostLink.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <cmath>
#include <utility>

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
    const auto step = 1.0 / (double) juce::jmax (1, numPrograms - 1);
    return { programId, -1, program * step, anyValue, step / 2.0 };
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

bool HostLink::mayReplace (juce::uint32 hostId, const Value& value) const
{
    const auto shown = controller->getParamNormalized (hostId);
    const auto shows = [&] (double meant) { return std::abs (shown - meant) < value.tolerance; };
    return std::isnan (value.before) || shows (value.before) || shows (value.normalised);
}

void HostLink::copyToController (const Value* values, int count, bool* wentIn)
{
    const std::lock_guard<std::mutex> hold (lock);

    if (controller == nullptr)
        return;

    for (int i = 0; i < count; ++i)
    {
        // The base class's setter: the wrapper's own would set the plug-in's parameter, or its program, back.
        auto* parameter = controller->getParameterObject (values[i].hostId);
        const auto goesIn = parameter != nullptr && mayReplace (values[i].hostId, values[i]);

        if (goesIn)
            copyChanged = parameter->Steinberg::Vst::Parameter::setNormalized (values[i].normalised) || copyChanged;

        if (wentIn != nullptr)
            wentIn[i] = goesIn;
    }
}

void HostLink::tellHost (juce::AudioProcessor& processor, const Value* values, int count, bool transportRolls)
{
    std::array<bool, 64> wentIn{};
    jassert (count <= (int) wentIn.size());
    count = juce::jmin (count, (int) wentIn.size());
    copyToController (values, count, wentIn.data());

    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
    Steinberg::IPtr<Steinberg::Vst::EditController> editController;
    juce::AudioProcessorListener* listener = nullptr;

    {
        const std::lock_guard<std::mutex> hold (lock);

        // A host reads every value again when told; one that does so while a change of its own is on its way may
        // put the old value back over it, so it is told only of a copy that changed since it was last told.
        if (controller == nullptr || ! std::exchange (copyChanged, false))
            return;

        handler = controller->getComponentHandler();
        editController = controller;
        listener = controllerListener;
    }

    // Outside the lock: the host may call back into the plug-in from here.
    if (! transportRolls)
    {
        if (handler != nullptr)
            handler->restartComponent (Steinberg::Vst::kParamValuesChanged);

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        if (! wentIn[(size_t) i])
            continue;

        if (values[i].index >= 0)
        {
            listener->audioProcessorParameterChanged (&processor, values[i].index, (float) values[i].normalised);
        }
        else if (! (std::abs (programAnnounced - values[i].normalised) < values[i].tolerance))
        {
            programAnnounced = values[i].normalised;
            editController->performEdit (values[i].hostId, values[i].normalised);
        }
    }
}
