/*
 * Exports the current phrase as a one-track MIDI file holding one cycle, four repetitions of the
 * phrase. writePhraseMidiFile checks the root and time signature, then gets a fresh copy of the
 * phrase from generateCurrentPhrase for the export's bar length. Each active step becomes a
 * sixteenth note with humanized and off-beat-shifted timing. Notes are then sorted, overlaps of
 * one pitch are trimmed, and the notes become on/off events that must pair up per pitch. Those
 * events are written after a tempo and a time signature event, at 960 ticks per quarter.
 * generateCurrentPhrase retries when the engine's pending-regeneration counter moves while it
 * generates.
 */
#include "Processor/Engine/PhraseEngine.h"

#include "Processor/Engine/HostTempo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int fileTicksPerQuarter = 960;
// Engine ticks become file ticks by this factor, which is exact only while phraseTicksPerQuarter
// divides 960.
constexpr int fileTicksPerEngineTick = fileTicksPerQuarter / phraseTicksPerQuarter;
constexpr double noteLength = 240.0; // a sixteenth note
// Bars longer than this many engine ticks are refused by writePhraseMidiFile.
constexpr int largestExportBar = 2048;

// Start and end are in file ticks and kept as doubles, because the humanize and off-beat offsets
// are fractional.
struct PhraseNote
{
    double start, end;
    std::int32_t pitch, velocity;
};

// noteOn is 1 for a note-on and 0 for a note-off; a note-off always carries velocity 0.
struct MidiFileEvent
{
    double time;
    std::uint8_t noteOn;
    std::int32_t pitch, velocity;
};

// What the notes of one cycle need besides the steps: the timing and pitch settings of the export.
struct NoteContext
{
    const PhraseSlot& slot;
    int ticksPerBar;
    double bpm;
    int root;
    bool below;
    float velocity;
    // The last file tick a note may start at, so that its full sixteenth still ends inside the
    // cycle.
    double latestStart;
};

// Pitch first, then start and end, so removeOverlaps finds all notes of one pitch next to each
// other and in time order.
bool comparePhraseNotes (const PhraseNote& a, const PhraseNote& b) noexcept
{
    if (a.pitch != b.pitch)
        return a.pitch < b.pitch;
    if (a.start != b.start)
        return a.start < b.start;
    return a.end < b.end;
}

// A total order on all four fields, so events that tie on time still come out in one fixed order.
bool compareMidiFileEvents (const MidiFileEvent& a, const MidiFileEvent& b) noexcept
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.noteOn != b.noteOn)
        return a.noteOn < b.noteOn; // a note-off first, so a repeated pitch is switched off before it starts
    if (a.pitch != b.pitch)
        return a.pitch < b.pitch;
    return a.velocity < b.velocity;
}

// A step with on != 0 at index i becomes a note at engine tick tickOffset + i. Its start is
// (humanize × timingScale + tick + offBeatDelay) × fileTicksPerEngineTick, clamped to
// 0..latestStart. Precondition: the variant holds at least slot.stepCount steps.
void collectPhraseNotes (const NoteContext& context, const PhraseVariant& variant, std::int64_t tickOffset,
                         std::vector<PhraseNote>& notes)
{
    const auto& slot = context.slot;
    const float timingScale = std::clamp (slot.rhythm, 0.0f, 1.0f);

    for (int i = 0; i < slot.stepCount; ++i)
    {
        const auto& step = variant[(size_t) i];

        if (step.on == 0)
            continue;

        const auto tick = tickOffset + i;
        auto start = (humanizeOffset (slot.generatorHash, tick, context.ticksPerBar, context.bpm) * timingScale +
                      (double) tick + offBeatDelay (tick, slot.division, slot.feel, slot.rhythm)) *
                     fileTicksPerEngineTick;
        // The clamp keeps an early humanized note from going below 0 and a late one from ending
        // past the cycle.
        start = std::clamp (start, 0.0, context.latestStart);

        // Example: step velocity 0.5 and export velocity 0.8 give 0.4 × 127 = 50.8, which rounds
        // to 51. The clamp to 1 keeps a very quiet step from becoming a velocity-0 note-on, which
        // MIDI treats as a note-off.
        const auto velocity = (int) std::round (step.velocity * context.velocity * 127.0f);
        notes.push_back ({ start, start + noteLength, padNoteForRoot (context.root, step.pad, context.below),
                           std::clamp (velocity, 1, 127) });
    }
}

// Drops a note that starts with or before the kept note of its pitch, and cuts a kept note that the next
// one of its pitch overlaps, so the file holds no overlapping notes.
std::vector<PhraseNote> removeOverlaps (const std::vector<PhraseNote>& sorted)
{
    std::vector<PhraseNote> kept;
    kept.reserve (sorted.size());

    for (const auto& note : sorted)
    {
        if (! kept.empty() && kept.back().pitch == note.pitch)
        {
            auto& previous = kept.back();

            // For notes of the same pitch that start together, the sort leaves the earlier-ending
            // one first, and that one is kept.
            if (note.start <= previous.start)
                continue;

            // Example: notes of pitch 60 at 100 and 200, each 240 long. The first is cut to end at
            // 200, so its note-off and the next note-on fall on the same tick.
            if (note.start < previous.end)
                previous.end = note.start;
        }

        kept.push_back (note);
    }

    return kept;
}

// Counts the open notes of each pitch in event order. It fails on a note-off with nothing open,
// and on any note still open at the end. It relies on compareMidiFileEvents putting note-offs
// first within a tick.
bool isBalanced (const std::vector<MidiFileEvent>& events) noexcept
{
    int open[128]{};

    for (const auto& event : events)
    {
        auto& count = open[event.pitch & 127];

        if (event.noteOn != 0)
            ++count;
        else if (count < 1)
            return false;
        else
            --count;
    }

    return std::all_of (std::begin (open), std::end (open), [] (int count) { return count == 0; });
}

bool isPowerOfTwo (int value) noexcept
{
    // value & (value - 1) clears the lowest set bit. For example 8 & 7 is 0, but 6 & 5 is 4.
    return value > 0 && (value & (value - 1)) == 0;
}

bool isExportable (int root, int numerator, int denominator) noexcept
{
    // The denominator must be a power of two, because a MIDI time signature stores it as an
    // exponent of two.
    return root >= 0 && root <= 127 && numerator >= 1 && numerator <= 64 && denominator >= 1 && denominator <= 64 &&
           isPowerOfTwo (denominator);
}

// One cycle is four repetitions of the phrase.
double cycleLengthOf (const PhraseSlot& slot) noexcept
{
    // Example: a 16-step phrase spans 64 engine ticks per cycle.
    return 4.0 * slot.stepCount * fileTicksPerEngineTick;
}

// The notes of one cycle, its variants in the order the engine plays them, sorted by pitch and start with no
// overlaps.
std::vector<PhraseNote> cycleNotes (const NoteContext& context)
{
    std::vector<PhraseNote> notes;
    static constexpr int variantOfRepetition[4] = { 0, 1, 0, 2 };

    // Each repetition is offset by stepCount engine ticks, so it follows straight on from the
    // previous one.
    for (int repetition = 0; repetition < 4; ++repetition)
        collectPhraseNotes (context, context.slot.variants[(size_t) variantOfRepetition[repetition]],
                            (std::int64_t) repetition * context.slot.stepCount, notes);

    std::sort (notes.begin(), notes.end(), comparePhraseNotes);
    return removeOverlaps (notes);
}

std::vector<MidiFileEvent> noteEventsOf (const std::vector<PhraseNote>& notes)
{
    std::vector<MidiFileEvent> events;
    events.reserve (notes.size() * 2);

    for (const auto& note : notes)
    {
        events.push_back ({ note.start, 1, note.pitch, note.velocity });
        // The note-off goes at the note's end; trimmed ends from removeOverlaps carry through
        // here.
        events.push_back ({ note.end, 0, note.pitch, 0 });
    }

    std::sort (events.begin(), events.end(), compareMidiFileEvents);
    return events;
}

juce::MidiMessageSequence phraseTrack (const std::vector<MidiFileEvent>& events, double bpm, int numerator,
                                       int denominator, double cycleLength)
{
    juce::MidiMessageSequence track;
    // 60,000,000 / bpm gives microseconds per quarter; 120 bpm gives 500,000. The upper clamp is
    // the largest value a 24-bit tempo meta event holds.
    const auto microsecondsPerQuarter = std::clamp ((int) std::round (60000000.0 / bpm), 1, 16777215);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator), 0.0);

    for (const auto& event : events)
    {
        // Masking keeps the pitch inside the 0..127 range that MIDI messages take.
        const int pitch = event.pitch & 127;
        auto message = event.noteOn != 0
                           ? juce::MidiMessage::noteOn (1, pitch, (juce::uint8) std::min (event.velocity, 127))
                           : juce::MidiMessage::noteOff (1, pitch, (juce::uint8) 0);
        track.addEvent (message, event.time);
    }

    // End-of-track goes at the cycle length, so the file loops over the whole cycle even when the
    // last note ends earlier.
    track.addEvent (juce::MidiMessage::endOfTrack(), cycleLength);
    return track;
}

bool writeMidiFile (const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midiFile;
    // Must match the file ticks used for every event time above.
    midiFile.setTicksPerQuarterNote (fileTicksPerQuarter);
    midiFile.addTrack (track);

    const auto folder = file.getParentDirectory();

    // A missing parent folder is created; failing that, nothing is written.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    juce::FileOutputStream stream (file, 16384);

    // The 1 asks for a type-1 MIDI file.
    if (! stream.openedOk() || ! midiFile.writeTo (stream, 1))
        return false;

    // Flushing before the status check lets a write error that occurs on flush still give false.
    stream.flush();
    return stream.getStatus().wasOk();
}
}

// Returns false for an out-of-range root or signature, a bar over largestExportBar, a failed or
// empty generation, unbalanced events, or a file error. Otherwise it returns the result of
// writing.
bool PhraseEngine::writePhraseMidiFile (const juce::File& file, int root, float velocity, double bpm, int numerator,
                                        int denominator, bool below) const
{
    if (! isExportable (root, numerator, denominator))
        return false;

    // What a MIDI file's tempo can hold and a sequencer takes.
    bpm = usableTempo (bpm, 20.0, 999.0);
    const int bar = ticksPerBarOf (numerator, denominator);

    if (bar > largestExportBar)
        return false;

    auto slot = std::make_unique<PhraseSlot>();

    // A phrase with no steps, or with nonEmpty at 0, gives no file.
    if (! generateCurrentPhrase (*slot, bar) || slot->stepCount <= 0 || slot->nonEmpty == 0)
        return false;

    const auto cycleLength = cycleLengthOf (*slot);
    const NoteContext context{ *slot,
                               bar,
                               bpm,
                               root,
                               below,
                               std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 1.0f,
                               std::max (cycleLength - noteLength, 0.0) };
    const auto events = noteEventsOf (cycleNotes (context));

    if (! isBalanced (events))
        return false;

    return writeMidiFile (file, phraseTrack (events, bpm, numerator, denominator, cycleLength));
}

// A copy of the phrase from the current configuration; a change on the audio thread during generation moves the
// pending counter and the attempt does not count.
bool PhraseEngine::generateCurrentPhrase (PhraseSlot& slot, int ticksPerBar) const
{
    // At most three attempts; a failed snapshot also uses one up.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // The counter is read before the snapshot, so any change from then until generation ends
        // is detected by the comparison below.
        const auto pending = pendingRegenerations.load();
        PhraseConfig snapshot;

        if (! snapshotConfig (snapshot))
            continue;

        // The export's bar length replaces the configured one.
        snapshot.ticksPerBar = ticksPerBar;
        generatePhrase (slot, snapshot);

        if (pendingRegenerations.load() == pending)
            return true;
    }

    return false;
}
