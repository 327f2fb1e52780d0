#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace Steinberg::Vst
{
class EditController;
}

/** How the host hears of a patch the plug-in set without announcing each value (a program, a restore, a move of
    "Preset", a preset the editor loads).

    JUCE's VST3 wrapper keeps a copy of every value in its edit controller, which the host reads when it is told that
    the values changed, and which the wrapper fills only from announcements. HostLink writes the values into that
    copy, without calling the host, and later, never from inside a call of the host, asks the host to read them
    again (restartComponent). The controller is found as it registers with the processor, and forgotten as it lets
    go. Without one (not a VST3 host) there is nothing to do. Not on the audio thread. */
class HostLink
{
public:
    /** A value in the host's terms: the parameter's number and its normalised value. */
    struct Value
    {
        juce::uint32 hostId = 0;
        double normalised = 0.0;
    };

    /** The number the host knows a parameter by, made from its ID as JUCE's wrapper makes it. */
    static juce::uint32 hostIdOf (const juce::String& parameterId) noexcept;
    /** The host's program, as JUCE's wrapper shows it. */
    static Value programValue (int program, int numPrograms) noexcept;

    /** The processor's listeners as they come and go: JUCE's wrapper registers its edit controller as one. */
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    /** Puts these values into the controller's copy; true when one of them differed. */
    bool copyToController (const Value* values, int count);
    /** Message thread, outside every call of the host: asks the host to read every value again. */
    void askHostToReadValues();

private:
    std::mutex lock;
    Steinberg::Vst::EditController* controller = nullptr;
    juce::AudioProcessorListener* controllerListener = nullptr;
};
