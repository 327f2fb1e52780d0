#pragma once

#include "Processor/HostLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <atomic>
#include <cmath>
#include <functional>

// A VST3 host and the edit controller of JUCE's wrapper, as the processor meets them: the controller registers as
// one of the processor's listeners and keeps a copy of every value, which the host reads once told to
// (restartComponent). The host holds its own lock while it calls the plug-in: a call back into the host from inside
// such a call, on the calling thread, would wait for it forever, so the fake counts those.
class FakeVst3Host : public Steinberg::Vst::EditController, public juce::AudioProcessorListener
{
public:
    explicit FakeVst3Host (juce::AudioProcessor& processorToUse, int numPrograms)
        : processor (processorToUse)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                addCopy (HostLink::hostIdOf (withId->paramID), withId->getValue());

        const auto program = HostLink::programValue (processor.getCurrentProgram(), numPrograms);
        programId = program.hostId;
        addCopy (programId, program.normalised);

        setComponentHandler (&handler);
        processor.addListener (this);
    }

    ~FakeVst3Host() override
    {
        processor.removeListener (this);
        setComponentHandler (nullptr);
    }

    // One call of the host into the plug-in, with its lock held.
    void call (const std::function<void()>& body)
    {
        ++callDepthOfThisThread();
        body();
        --callDepthOfThisThread();
    }

    // The host moves a parameter as JUCE's wrapper passes it on while the transport stands: into the copy first, then
    // to the plug-in's parameter without announcing it back. A value the copy shows already goes no further.
    void move (juce::AudioProcessorParameterWithID& parameter, float normalised)
    {
        call (
            [&]
            {
                if (parameters.getParameter (HostLink::hostIdOf (parameter.paramID))->setNormalized (normalised))
                    passOn (parameter, normalised);
            });
    }

    // The host chooses a program: JUCE's wrapper sets the plug-in's program, then its copy.
    void chooseProgram (int program, int numPrograms)
    {
        call (
            [&]
            {
                processor.setCurrentProgram (program);
                parameters.getParameter (programId)->setNormalized (
                    HostLink::programValue (program, numPrograms).normalised);
            });
    }

    // While the transport runs, JUCE's wrapper keeps the move in the copy; it reaches the parameter in the next block.
    void moveWhilePlaying (juce::AudioProcessorParameterWithID& parameter, float normalised)
    {
        call ([&] { parameters.getParameter (HostLink::hostIdOf (parameter.paramID))->setNormalized (normalised); });
    }

    // Automation as a DAW plays it: into the copy, then to the parameter at the start of a block (`automate` is what
    // JUCE's wrapper does there).
    void automate (juce::AudioProcessorParameterWithID& parameter, float normalised)
    {
        moveWhilePlaying (parameter, normalised);
        passOn (parameter, normalised);
    }

    // What the host reads of a parameter, and of the program.
    double read (const juce::AudioProcessorParameterWithID& parameter)
    {
        return getParamNormalized (HostLink::hostIdOf (parameter.paramID));
    }
    int readProgram (int numPrograms) { return (int) std::lround (getParamNormalized (programId) * (numPrograms - 1)); }

    // The parameters whose copy differs from the plug-in's value, by ID.
    juce::StringArray differences()
    {
        juce::StringArray differing;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (std::abs (read (*withId) - (double) withId->getValue()) > 1.0e-6)
                    differing.add (withId->paramID);

        return differing;
    }

    int restarts() const noexcept { return handler.restarts.load(); }
    int callsBackInsideACall() const noexcept { return handler.callsBackInside.load(); }

    // JUCE's wrapper on the message thread: a parameter the plug-in announces goes into the copy, then to the host.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (passingOn() || ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
        {
            const auto id = HostLink::hostIdOf (withId->paramID);
            parameters.getParameter (id)->setNormalized (value);
            performEdit (id, value);
        }
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // The plain SDK classes count references; these live as long as the test holds them.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Handler : Steinberg::Vst::IComponentHandler
    {
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return calledBack(); }
        Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
        {
            return calledBack();
        }
        Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return calledBack(); }
        Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override
        {
            ++restarts;
            return calledBack();
        }

        Steinberg::tresult calledBack()
        {
            if (callDepthOfThisThread() > 0)
                ++callsBackInside;

            return Steinberg::kResultOk;
        }

        std::atomic<int> restarts{ 0 }, callsBackInside{ 0 };
    };

    // JUCE's wrapper hands the host's value to the parameter, where it differs, without announcing it back.
    static void passOn (juce::AudioProcessorParameter& parameter, float normalised)
    {
        if (parameter.getValue() == normalised)
            return;

        passingOn() = true;
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised);
        passingOn() = false;
    }

    static bool& passingOn()
    {
        thread_local bool inside = false;
        return inside;
    }

    static int& callDepthOfThisThread()
    {
        thread_local int depth = 0;
        return depth;
    }

    void addCopy (Steinberg::Vst::ParamID id, double normalised)
    {
        auto* copy = new Steinberg::Vst::Parameter (STR16 ("p"), id);
        copy->setNormalized (normalised);
        parameters.addParameter (copy);
    }

    juce::AudioProcessor& processor;
    Handler handler;
    Steinberg::Vst::ParamID programId = 0;
};
