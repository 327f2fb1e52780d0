/*
 * Follows raw MIDI per channel: which notes each of the 16 channels holds by key or keeps by
 * sustain pedal, with their velocities and a running press order. processMessage feeds that state
 * and reports when the notes sounding across all channels change. The queries read across
 * channels, and chooseHeldNotes picks the most recently pressed notes, at most maxActiveRoots, as
 * roots. ActiveRootSet hands such a set to other threads as a 128-bit mask guarded by a sequence
 * counter, with no lock.
 */
#include "Processor/Engine/HeldNoteTracker.h"

#include <algorithm>
#include <cmath>

namespace
{
int countTrailingZeros (std::uint64_t word) noexcept
{
    // Only ever called with a nonzero word, since the builtin has no defined result for zero.
    return __builtin_ctzll (word);
}

int decodeNotes (std::uint64_t low, std::uint64_t high, int* roots) noexcept
{
    int count = 0;
    const std::uint64_t words[2] = { low, high };

    for (int w = 0; w < 2; ++w)
    {
        // Each pass clears the lowest set bit, so notes come out ascending: bits 1 and 3 of the
        // low word give 1 and 3, and bit 0 of the high word gives 64.
        for (auto bits = words[w]; bits != 0 && count < maxActiveRoots; bits &= bits - 1)
            roots[count++] = w * 64 + countTrailingZeros (bits);
    }

    return count;
}
}

void ActiveRootSet::publish (const int* roots, int count) noexcept
{
    std::uint64_t bits[2]{};

    // Notes outside 0..127 are dropped; note 70 sets bit 6 of the second word.
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0 && roots[i] < 128)
            bits[roots[i] >> 6] |= std::uint64_t (1) << (roots[i] & 63);

    // The counter is odd while the words change, so a reader that sees it odd or changed tries
    // again.
    sequence.fetch_add (1);
    words[0].store (bits[0]);
    words[1].store (bits[1]);
    sequence.fetch_add (1);
}

int ActiveRootSet::read (int* roots) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load();

        if ((before & 1) != 0)
            continue;

        const auto low = words[0].load();
        const auto high = words[1].load();

        if (sequence.load() == before)
            return decodeNotes (low, high, roots);
    }

    // The writer kept us out eight times in a row; an unchecked read is better than none.
    return decodeNotes (words[0].load(), words[1].load(), roots);
}

//==============================================================================
void HeldNoteTracker::reset() noexcept
{
    *this = HeldNoteTracker();
}

HeldNoteTracker::NoteSet HeldNoteTracker::soundingNotes() const noexcept
{
    NoteSet result;

    for (const auto& channel : channels)
        for (int w = 0; w < 2; ++w)
            result.words[w] |= channel.held.words[w] | channel.sustained.words[w];

    return result;
}

bool HeldNoteTracker::processMessage (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (size < 1)
        return false;

    // The status byte splits into the message type in the high nibble and the channel in the low
    // nibble.
    const int status = data[0];
    const int type = status & 0xf0;
    const int channel = status & 0x0f;
    const int data1 = size > 1 ? data[1] : 0;
    const int data2 = size > 2 ? data[2] : 0;

    // Controller 123 or 120 clears the channel, and 121 or a sustain value below 64 releases the
    // pedal. A sustain value of 64 or more holds it, and any other controller changes nothing.
    if (type == 0xb0 && size > 2)
    {
        const auto before = soundingNotes();

        if (data1 == 123 || data1 == 120)
            clearChannel (channel);
        else if (data1 == 121)
            releasePedal (channel);
        else if (data1 == 64 && data2 >= 64)
            channels[channel].pedal = true;
        else if (data1 == 64)
            releasePedal (channel);
        else
            return false;

        return ! (soundingNotes() == before);
    }

    if (data1 >= 128 || size < 3 || (type != 0x90 && type != 0x80))
        return false;

    const bool wasSounding = isNoteHeld (data1);

    // A note-on with velocity zero falls through and is handled as a note-off.
    if (type == 0x90 && data2 > 0)
    {
        setNoteState (channel, data1, true, data2);
        return ! wasSounding;
    }

    setNoteState (channel, data1, false, 0);
    // True only when no channel still holds the note after this release.
    return wasSounding && ! isNoteHeld (data1);
}

void HeldNoteTracker::setNoteState (int channelIndex, int note, bool on, int velocity) noexcept
{
    auto& channel = channels[channelIndex & 15];
    note &= 127;

    if (on)
    {
        channel.held.set (note);
        channel.sustained.clear (note);
        // Each press takes the next counter value, which chooseHeldNotes ranks newest first.
        noteOnOrder[channelIndex & 15][note] = ++noteOnCounter;
        // Clamped to at least 1, so a held note never reads as velocity zero.
        channel.velocity[note] = (std::uint8_t) juce::jlimit (1, 127, velocity);
        return;
    }

    const bool wasSounding = channel.holds (note);
    channel.held.clear (note);

    // With the pedal down, a note the channel held stays sounding as sustained.
    if (channel.pedal)
    {
        if (wasSounding)
            channel.sustained.set (note);
    }
    else
    {
        channel.sustained.clear (note);
    }

    if (! channel.holds (note))
        channel.velocity[note] = 0;
}

void HeldNoteTracker::releasePedal (int channelIndex) noexcept
{
    auto& channel = channels[channelIndex & 15];
    channel.pedal = false;
    // Lifting the pedal ends every sustained note, and only keys still down keep their velocity.
    channel.sustained = {};

    for (int note = 0; note < 128; ++note)
        if (! channel.held.contains (note))
            channel.velocity[note] = 0;
}

void HeldNoteTracker::clearChannel (int channelIndex) noexcept
{
    channels[channelIndex & 15] = {};

    for (auto& order : noteOnOrder[channelIndex & 15])
        order = 0;
}

bool HeldNoteTracker::anyNoteHeld() const noexcept
{
    const auto notes = soundingNotes();
    return (notes.words[0] | notes.words[1]) != 0;
}

bool HeldNoteTracker::isNoteHeld (int note) const noexcept
{
    if (note < 0 || note > 127)
        return false;

    for (const auto& channel : channels)
        if (channel.holds (note))
            return true;

    return false;
}

float HeldNoteTracker::getNoteVelocity (int note) const noexcept
{
    if (note < 0 || note > 127)
        return 0.0f;

    int highest = 0;

    for (const auto& channel : channels)
        if (channel.holds (note))
            highest = juce::jmax (highest, (int) channel.velocity[note]);

    // The loudest channel holding the note wins, scaled so that 127 gives 1.0 and 64 about 0.5.
    return (float) (highest / 127.0);
}

std::uint32_t HeldNoteTracker::getNoteOnOrder (int note) const noexcept
{
    if (note < 0 || note > 127)
        return 0;

    std::uint32_t highest = 0;

    for (int c = 0; c < 16; ++c)
        if (channels[c].holds (note))
            highest = juce::jmax (highest, noteOnOrder[c][note]);

    return highest;
}

int HeldNoteTracker::chooseHeldNotes (int* notes) const noexcept
{
    struct Entry
    {
        int note;
        std::uint32_t order;
    };

    Entry entries[128];
    int total = 0;

    for (int note = 0; note < 128; ++note)
        if (isNoteHeld (note))
            entries[total++] = { note, getNoteOnOrder (note) };

    const int chosen = juce::jmin (total, maxActiveRoots);

    // Selection of the most recent presses; the first of equal orders wins.
    for (int position = 0; position < chosen; ++position)
    {
        // Each pass swaps the largest remaining order to the front, so only the first chosen
        // entries are ordered newest first.
        int best = position;

        for (int i = position + 1; i < total; ++i)
            if (entries[i].order > entries[best].order)
                best = i;

        std::swap (entries[position], entries[best]);
    }

    // Reordered by pitch, so callers get ascending roots and roots[0] is the lowest chosen note.
    std::sort (entries, entries + chosen, [] (const Entry& a, const Entry& b) { return a.note < b.note; });

    for (int i = 0; i < chosen; ++i)
        notes[i] = entries[i].note;

    return chosen;
}

int packFirstRoot (const HeldNoteTracker& tracker, const int* roots, int count) noexcept
{
    // No roots, or a negative first root, packs as 0.
    if (count <= 0 || roots[0] < 0)
        return 0;

    // Rounding brings the velocity back to 0..127: a stored 100 reads as 100/127 and packs as 100.
    const auto velocity = juce::jlimit (0, 127, (int) std::round (tracker.getNoteVelocity (roots[0]) * 127.0));
    return FirstRoot::pack (roots[0], velocity);
}
