#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>

namespace Steinberg::Vst
{
class EditController;
}

/** How the host hears of values the plug-in set without announcing each one (a program, a restore, a move of
    "Preset", a preset the editor loads).

    JUCE's VST3 wrapper keeps a copy of every value in its edit controller, which the host reads when it is told that
    the values changed, and which the wrapper fills only from announcements. HostLink puts values into that copy as
    they are written, on any thread and without waiting: the wrapper drops a host's move to a value its copy already
    shows. Later, from the message thread and never from inside a call of the host, it tells the host. While the
    host's transport stands it asks the host to read every value again (restartComponent): an announcement of each
    (performEdit) would reach JUCE's hosting as an edit, newer than the host's own edits on their way. While it rolls
    it announces each value that changed, as the wrapper announces a parameter the plug-in set: Ardour holds its
    plug-in's processing while it rereads every value, and leaves out the blocks of the track meanwhile. A value goes
    in only where the copy still shows what the parameter showed before the change, what the host last moved it to,
    or the value already: elsewhere the host is moving the parameter, and its move reaches the plug-in next. The
    controller is found as it registers with the processor, and forgotten as it lets go. Without one (not a VST3
    host) there is nothing to do. */
class HostLink
{
public:
    /** The copy may show anything. */
    static constexpr double anyValue = std::numeric_limits<double>::quiet_NaN();

    /** A value in the host's terms: the parameter's number and its index among the processor's parameters (-1 for
        the program), its normalised value, what it showed before the change, what the host last moved it to, and how
        far off a value the copy shows may be and still mean the same (a host may keep a value between the steps of a
        stepped parameter). */
    struct Value
    {
        juce::uint32 hostId = 0;
        int index = -1;
        double normalised = 0.0;
        double before = anyValue;
        double moved = anyValue;
        double tolerance = 1.0e-6;
    };

    /** The number the host knows a parameter by, made from its ID as JUCE's wrapper makes it. */
    static juce::uint32 hostIdOf (const juce::String& parameterId) noexcept;
    /** The host's program, as JUCE's wrapper shows it. */
    static Value programValue (int program, int numPrograms) noexcept;

    /** The processor's listeners as they come and go: JUCE's wrapper registers its edit controller as one. */
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    /** Any thread, the audio thread too, inside a call of the host too: puts the values into the controller's copy,
        and says of each whether it went in. Without waiting, locking or allocating. */
    void copyToController (const Value* values, int count, bool* wentIn = nullptr) noexcept;
    /** Message thread, outside every call of the host: puts the values into the copy and tells the host, as its
        transport stands or rolls. */
    void tellHost (juce::AudioProcessor& processor, const Value* values, int count, bool transportRolls);

private:
    // The controller for as long as the holder lives; null when there is none. The wrapper's controller lets go
    // only once no holder uses it.
    struct Held
    {
        explicit Held (HostLink& link) noexcept;
        ~Held();
        HostLink& link;
        Steinberg::Vst::EditController* controller = nullptr;
    };

    static bool mayReplace (Steinberg::Vst::EditController& controller, const Value& value);

    std::atomic<Steinberg::Vst::EditController*> controller{ nullptr };
    std::atomic<juce::AudioProcessorListener*> controllerListener{ nullptr };
    std::atomic<int> holders{ 0 };
    // Whether the copy changed since the host was last told.
    std::atomic<bool> copyChanged{ false };
    // The program last announced; message thread.
    double programAnnounced = anyValue;
};
