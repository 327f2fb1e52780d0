#include "Processor/HostLink.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <cmath>
#include <thread>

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
    return { programId, -1, program * step, anyValue, anyValue, step / 2.0 };
}

HostLink::Held::Held (HostLink& linkToHold) noexcept
    : link (linkToHold)
{
    // Counted before it is read: a controller that lets go after this waits for the count.
    ++link.holders;
    controller = link.controller.load();
}

HostLink::Held::~Held()
{
    --link.holders;
}

void HostLink::listenerAdded (juce::AudioProcessorListener* listener)
{
    // The wrapper's controller is the only listener that is also an edit controller.
    if (auto* found = dynamic_cast<Steinberg::Vst::IEditController*> (listener))
    {
        controllerListener = listener;
        controller = static_cast<Steinberg::Vst::EditController*> (found);
    }
}

void HostLink::listenerRemoved (juce::AudioProcessorListener* listener)
{
    auto expected = listener;

    if (! controllerListener.compare_exchange_strong (expected, nullptr))
        return;

    controller = nullptr;

    // A copy on another thread, the audio thread among them, takes a few microseconds.
    while (holders.load() != 0)
        std::this_thread::yield();
}

bool HostLink::mayReplace (Steinberg::Vst::EditController& controller, const Value& value)
{
    const auto shown = controller.getParamNormalized (value.hostId);
    const auto shows = [&] (double meant) { return std::abs (shown - meant) < value.tolerance; };
    return std::isnan (value.before) || shows (value.before) || shows (value.normalised) || shows (value.moved);
}

void HostLink::copyToController (const Value* values, int count, bool* wentIn) noexcept
{
    const Held held (*this);

    for (int i = 0; i < count; ++i)
    {
        // The base class's setter, a plain store: the wrapper's own would set the plug-in's parameter, or its
        // program, back.
        auto* parameter = held.controller != nullptr ? held.controller->getParameterObject (values[i].hostId) : nullptr;
        const auto goesIn = parameter != nullptr && mayReplace (*held.controller, values[i]);

        if (goesIn && parameter->Steinberg::Vst::Parameter::setNormalized (values[i].normalised))
            copyChanged = true;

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
        const Held held (*this);

        // A host reads every value again when told; one that does so while a change of its own is on its way may
        // put the old value back over it, so it is told only of a copy that changed since it was last told.
        if (held.controller == nullptr || ! copyChanged.exchange (false))
            return;

        handler = held.controller->getComponentHandler();
        editController = held.controller;
        listener = controllerListener.load();
    }

    // Not holding the controller: the host may call back into the plug-in from here, and let it go.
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
            if (listener != nullptr)
                listener->audioProcessorParameterChanged (&processor, values[i].index, (float) values[i].normalised);
        }
        else if (! (std::abs (programAnnounced - values[i].normalised) < values[i].tolerance))
        {
            programAnnounced = values[i].normalised;
            editController->performEdit (values[i].hostId, values[i].normalised);
        }
    }
}
