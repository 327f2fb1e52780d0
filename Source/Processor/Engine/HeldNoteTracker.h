#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

constexpr int maxActiveRoots = 8;

/** The active roots as the audio thread publishes them: a 128-bit note set under a sequence counter that is odd
    while the words are being written, so a reader on another thread sees the old set or the new one, never a mix. */
struct ActiveRootSet
{
    std::atomic<std::uint64_t> words[2]{};
    std::atomic<std::uint32_t> sequence{ 0 };

    /** Single writer (the audio thread). Notes outside 0..127 are left out. */
    void publish (const int* roots, int count) noexcept;

    /** Any thread: writes up to maxActiveRoots notes in ascending order and returns how many. */
    int read (int* roots) const noexcept;
};

/** Which keys are held or kept by the sustain pedal on each of the 16 MIDI channels, with their velocities and the
    order in which they were pressed. A plain value: the audio block copies it whole to look ahead in a block. */
class HeldNoteTracker
{
public:
    void reset() noexcept;

    /** Returns true when the set of notes held or sustained on any channel changed. */
    bool processMessage (const juce::MidiMessage& message) noexcept;

    void setNoteState (int channel, int note, bool on, int velocity) noexcept;
    void releasePedal (int channel) noexcept;
    void clearChannel (int channel) noexcept;

    bool anyNoteHeld() const noexcept;
    bool isNoteHeld (int note) const noexcept;
    float getNoteVelocity (int note) const noexcept;
    std::uint32_t getNoteOnOrder (int note) const noexcept;

    /** The most recently pressed notes (at most maxActiveRoots), ascending; returns their count. */
    int chooseHeldNotes (int* notes) const noexcept;

private:
    struct NoteSet
    {
        std::uint64_t words[2]{};

        bool contains (int note) const noexcept { return ((words[note >> 6] >> (note & 63)) & 1) != 0; }
        void set (int note) noexcept { words[note >> 6] |= std::uint64_t (1) << (note & 63); }
        void clear (int note) noexcept { words[note >> 6] &= ~(std::uint64_t (1) << (note & 63)); }
        bool operator== (const NoteSet& other) const noexcept
        {
            return words[0] == other.words[0] && words[1] == other.words[1];
        }
    };

    struct Channel
    {
        NoteSet held, sustained;
        std::uint8_t velocity[128]{};
        bool pedal = false;

        bool holds (int note) const noexcept { return held.contains (note) || sustained.contains (note); }
    };

    NoteSet soundingNotes() const noexcept;

    Channel channels[16]{};
    std::uint32_t noteOnOrder[16][128]{};
    std::uint32_t noteOnCounter = 0;
};

/** The first active root and its velocity in one word: 0 when there is no root, else (velocity << 8) | (root + 1). */
int packFirstRoot (const HeldNoteTracker& tracker, const int* roots, int count) noexcept;

namespace FirstRoot
{
/** Packs a root 0..127 and its velocity 0..127. */
constexpr int pack (int root, int velocity) noexcept
{
    return (velocity << 8) | (root + 1);
}

/** The root of a packed first root, -1 when there is none. */
constexpr int rootOf (int packed) noexcept
{
    return (packed & 0xFF) - 1;
}

/** The velocity of a packed first root, 0 to 1. */
constexpr float velocityOf (int packed) noexcept
{
    return (float) (((packed >> 8) & 0xFF) / 127.0);
}
}
