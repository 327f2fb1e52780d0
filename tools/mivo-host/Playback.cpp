/*
 * Turns the playback options into a PlaybackSettings and plays it through a plug-in block by
 * block. Timeline::toSamples converts times given in beats, seconds or samples, and fromArguments
 * parses rate, tempo, block sizes, transport, time signature, loop and the timed notes and
 * controllers, then orders the messages by sample. BlockPlayer prepares the plug-in when
 * constructed and releases it when destroyed; each block sets a fixed play head and receives the
 * messages that fall inside it. The player holds the settings by reference, so they must outlive
 * it.
 */
#include "Playback.h"

juce::int64 Timeline::toSamples (const juce::String& text, const juce::String& what) const
{
    const auto trimmed = text.trim();
    const auto inSamples = trimmed.endsWith ("smp");
    // A trailing "s" means seconds only when the text is not in samples.
    const auto inSeconds = ! inSamples && trimmed.endsWith ("s");
    // Strips the three-letter or one-letter unit before the number is read.
    const auto value = readNumber (trimmed.dropLastCharacters (inSamples ? 3 : (inSeconds ? 1 : 0)));

    // Seconds serve only for the range check; -1 stands for an unreadable number, so the check
    // below rejects it. At 120 BPM, "2" is 2 × 60 / 120 = 1 s.
    const auto seconds = ! value ? -1.0 : inSamples ? *value / sampleRate : inSeconds ? *value : *value * 60.0 / tempo;

    // Written in negated form so that NaN fails too; sample counts must also be whole.
    if (! (seconds >= 0.0 && seconds <= maxSeconds) || (inSamples && *value != std::floor (*value)))
        throw HostError (what + " must be a time from 0 to " + juce::String ((int) maxSeconds) +
                         " s, in beats or as 2.5s or 1000smp: " + text);

    if (inSamples)
        return (juce::int64) *value;

    if (inSeconds)
        return (juce::int64) std::llround (*value * sampleRate);

    // For example, 2 beats at 120 BPM and 48000 Hz is 1 s, which is 48000 samples.
    return (juce::int64) std::llround (*value * 60.0 / tempo * sampleRate);
}

namespace
{
// Either the required fields or one more, the optional channel, are accepted.
juce::StringArray splitFields (const juce::String& text, const juce::String& what, int required, const char* form)
{
    auto fields = juce::StringArray::fromTokens (text, ":", "");

    if (fields.size() != required && fields.size() != required + 1)
        throw HostError (what + " needs " + form + ": " + text);

    return fields;
}

int parseChannel (const juce::StringArray& fields, int index, const juce::String& what)
{
    // Without a channel field, channel 1 is used.
    return fields.size() > index ? parseInt (fields[index], what + " channel", 1, 16) : 1;
}

// --note NOTE:VELOCITY:ON:OFF[:CHANNEL]
void addNote (std::vector<TimedMessage>& messages, const juce::String& text, const Timeline& timeline)
{
    const auto f = splitFields (text, "--note", 4, "NOTE:VELOCITY:ON:OFF[:CHANNEL]");
    const auto number = parseInt (f[0], "--note number", 0, 127);
    const auto velocity = parseInt (f[1], "--note velocity", 1, 127);
    const auto on = timeline.toSamples (f[2], "--note on time");
    const auto off = timeline.toSamples (f[3], "--note off time");
    const auto channel = parseChannel (f, 4, "--note");

    // An equal on and off time is allowed; the note-on is pushed first, and the stable sort keeps
    // it ahead of its note-off.
    if (off < on)
        throw HostError ("--note must end no earlier than it starts: " + text);

    messages.push_back ({ on, juce::MidiMessage::noteOn (channel, number, (juce::uint8) velocity) });
    messages.push_back ({ off, juce::MidiMessage::noteOff (channel, number) });
}

// --cc CONTROLLER:VALUE:TIME[:CHANNEL]
void addController (std::vector<TimedMessage>& messages, const juce::String& text, const Timeline& timeline)
{
    const auto f = splitFields (text, "--cc", 3, "CONTROLLER:VALUE:TIME[:CHANNEL]");
    const auto controller = parseInt (f[0], "--cc controller", 0, 127);
    const auto value = parseInt (f[1], "--cc value", 0, 127);
    const auto time = timeline.toSamples (f[2], "--cc time");
    messages.push_back ({ time, juce::MidiMessage::controllerEvent (parseChannel (f, 3, "--cc"), controller, value) });
}

std::vector<int> parseBlockSizes (const Arguments& args)
{
    // Without --block, every block is 512 samples.
    const auto text = args.get ("block", "512");
    const auto rule = "--block must be whole numbers from 1 to 65536, separated by commas: " + text;
    std::vector<int> sizes;

    for (const auto& size : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto value = readNumber (size);

        // Rejects text that is not a number, fractions, and sizes outside 1 to 65536.
        if (! value || *value != std::floor (*value) || ! (*value >= 1 && *value <= 65536))
            throw HostError (rule);

        sizes.push_back ((int) *value);
    }

    // Text with no tokens, such as ",", would otherwise leave no sizes, and getMaxBlockSize needs
    // at least one.
    if (sizes.empty())
        throw HostError (rule);

    return sizes;
}

Transport parseTransport (const juce::String& text)
{
    if (text == "playing")
        return Transport::playing;
    if (text == "stopped")
        return Transport::stopped;
    if (text == "none")
        return Transport::none;

    throw HostError ("--transport must be playing, stopped or none: " + text);
}

void parseTimeSignature (PlaybackSettings& settings, const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, "/", "");

    if (parts.size() != 2)
        throw HostError ("--timesig needs NUM/DEN: " + text);

    settings.numerator = parseInt (parts[0], "--timesig numerator", 1, 64);
    settings.denominator = parseInt (parts[1], "--timesig denominator", 1, 64);

    // Of 1 to 64, only the seven powers of two pass.
    if (! juce::isPowerOfTwo (settings.denominator))
        throw HostError ("--timesig denominator must be 1, 2, 4, 8, 16, 32 or 64: " + text);
}

// The limit for --loop points and for --ppq in either direction.
constexpr double maxBeats = 1.0e6;

void parseLoop (PlaybackSettings& settings, const juce::String& text)
{
    const auto points = juce::StringArray::fromTokens (text, ":", "");

    if (points.size() != 2)
        throw HostError ("--loop needs START:END in beats: " + text);

    settings.loopStart = parseNumber (points[0], "--loop start", 0.0, maxBeats);
    settings.loopEnd = parseNumber (points[1], "--loop end", 0.0, maxBeats);

    // An empty loop is rejected, since songPpqAt wraps only when the end lies beyond the start.
    if (settings.loopEnd <= settings.loopStart)
        throw HostError ("--loop must end after its start: " + text);
}
}

PlaybackSettings PlaybackSettings::fromArguments (const Arguments& args)
{
    PlaybackSettings settings;
    // Rate and tempo are parsed first, because every TIME below is converted with them.
    settings.timeline.sampleRate = args.getNumber ("rate", 48000.0, 1000.0, 192000.0);
    settings.timeline.tempo = args.getNumber ("tempo", 120.0, 1.0, 1000.0);
    settings.blockSizes = parseBlockSizes (args);
    settings.transport = parseTransport (args.get ("transport", "playing"));
    parseTimeSignature (settings, args.get ("timesig", "4/4"));
    settings.startPpq = args.getNumber ("ppq", 0.0, -maxBeats, maxBeats);

    if (args.has ("loop"))
        parseLoop (settings, args.get ("loop"));

    const auto& timeline = settings.timeline;

    if (args.has ("start-playing"))
        settings.startPlaying = timeline.toSamples (args.get ("start-playing"), "--start-playing");

    if (args.has ("stop-playing"))
        settings.stopPlaying = timeline.toSamples (args.get ("stop-playing"), "--stop-playing");

    for (const auto& note : args.getAll ("note"))
        addNote (settings.messages, note, timeline);

    // Taken before the controllers are added, so controllers alone do not count as notes.
    settings.hasNotes = ! settings.messages.empty();

    for (const auto& cc : args.getAll ("cc"))
        addController (settings.messages, cc, timeline);

    // The stable sort keeps the input order for messages at the same sample: notes before
    // controllers, and each note-on before its note-off.
    std::stable_sort (settings.messages.begin(), settings.messages.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return settings;
}

const std::vector<OptionSpec>& PlaybackSettings::options()
{
    // Built once on first use and shared by every caller.
    static const std::vector<OptionSpec> options{
        { "rate", "HZ", "sample rate, 1000 to 192000 (48000)" },
        { "block", "N[,N...]", "block sizes, 1 to 65536, used in turn (512)" },
        { "tempo", "BPM", "tempo, 1 to 1000 (120)" },
        { "timesig", "NUM/DEN", "time signature (4/4)" },
        { "transport", "STATE", "playing, stopped or none (no play head) (playing)" },
        { "start-playing", "TIME", "the transport starts playing at this time (0)" },
        { "stop-playing", "TIME", "the transport stops at this time (never)" },
        { "ppq", "BEATS", "song position in beats where the transport starts (0)" },
        { "loop", "START:END", "the song loops between these beats" },
        { "note", "N:VEL:ON:OFF[:CH]", "a key held from ON to OFF (repeatable)" },
        { "cc", "CC:VALUE:TIME[:CH]", "a controller change (repeatable)" },
    };
    return options;
}

int PlaybackSettings::getMaxBlockSize() const
{
    // parseBlockSizes guarantees at least one size; the largest sizes the buffer and
    // prepareToPlay.
    return *std::max_element (blockSizes.begin(), blockSizes.end());
}

// The buffer is allocated once at the largest block size, and later setSize calls avoid
// reallocating.
BlockPlayer::BlockPlayer (juce::AudioPluginInstance& pluginToPlay, const PlaybackSettings& settingsToUse, int channels)
    : plugin (pluginToPlay)
    , settings (settingsToUse)
    , block (channels, settingsToUse.getMaxBlockSize())
    , ppq (settingsToUse.startPpq)
{
    // With transport none the plug-in sees no play head at all.
    plugin.setPlayHead (settings.transport == Transport::none ? nullptr : &playHead);
    plugin.setNonRealtime (false);
    plugin.prepareToPlay (settings.timeline.sampleRate, settings.getMaxBlockSize());
}

BlockPlayer::~BlockPlayer()
{
    // Undoes the constructor's prepare and play head, so the plug-in no longer points at this
    // object's play head.
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

void BlockPlayer::processSilentBlock()
{
    // The transport is stopped at sample 0 and the song start; position, blockIndex and
    // nextMessage stay as they are.
    setTransport (false, 0, settings.startPpq);
    midi.clear();
    block.setSize (block.getNumChannels(), settings.getMaxBlockSize(), false, false, true);
    block.clear();
    plugin.processBlock (block, midi);
}

const juce::AudioBuffer<float>& BlockPlayer::processNextBlock (juce::int64 endSample)
{
    // Cycles through the sizes: 256,512 gives blocks of 256, 512, 256 and so on.
    const auto size = settings.blockSizes[blockIndex++ % settings.blockSizes.size()];
    // The last block is cut to reach endSample exactly: at position 768 with endSample 1000 and
    // size 512 it is 232 samples, so callers keep position below endSample.
    const auto length = (int) juce::jmin<juce::int64> (size, endSample - position);
    // stopPlaying itself is already stopped, and the check uses the block's first sample.
    const auto playing = settings.transport == Transport::playing && position >= settings.startPlaying &&
                         position < settings.stopPlaying;

    // A stopped transport keeps its position; a playing one counts from where it started.
    if (playing)
        ppq = songPpqAt (position);

    setTransport (playing, position, ppq);
    collectMidi (length);

    block.setSize (block.getNumChannels(), length, false, false, true);
    block.clear();
    plugin.processBlock (block, midi);
    // The position advances only after processing, so the play head and MIDI offsets refer to the
    // block's start.
    position += length;
    return block;
}

// With startPpq 0, 48000 Hz and 120 BPM, sample 96000 after the start is 2 s, which is 4 beats.
// With a loop from 1 to 3, 4 wraps to 1 + fmod (3, 2) = 2.
double BlockPlayer::songPpqAt (juce::int64 samplePosition) const
{
    const auto& timeline = settings.timeline;
    auto song = settings.startPpq +
                (double) (samplePosition - settings.startPlaying) / timeline.sampleRate * timeline.tempo / 60.0;

    // Only positions at or past loopEnd wrap; earlier ones, including those before loopStart, pass
    // unchanged.
    if (settings.loopEnd > settings.loopStart && song >= settings.loopEnd)
        song = settings.loopStart + std::fmod (song - settings.loopStart, settings.loopEnd - settings.loopStart);

    return song;
}

void BlockPlayer::collectMidi (int length)
{
    midi.clear();

    // Messages are sorted, so the loop stops at the first one beyond this block; offsets are
    // clamped at 0.
    while (nextMessage < settings.messages.size() && settings.messages[nextMessage].sample < position + length)
    {
        const auto& timed = settings.messages[nextMessage++];
        midi.addEvent (timed.message, (int) juce::jmax<juce::int64> (0, timed.sample - position));
    }
}

void BlockPlayer::setTransport (bool playing, juce::int64 samplePosition, double ppqPosition)
{
    // Cleared first, so no field from the previous block is carried over.
    playHead.info = {};
    playHead.info.setIsPlaying (playing);
    playHead.info.setBpm (settings.timeline.tempo);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ settings.numerator, settings.denominator });
    playHead.info.setTimeInSamples (samplePosition);
    playHead.info.setPpqPosition (ppqPosition);
}
