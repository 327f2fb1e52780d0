/*
 * Tests a tracker of held MIDI keys and the set that publishes its roots: which keys count as held
 * across channels, the sustain pedal and controller resets, which eight keys become roots and in
 * what order, how velocities are reported and packed, and that the audio-thread calls allocate
 * nothing. In these tests processMessage returns true when a key starts or stops counting as held
 * and false otherwise.
 */
#include "AllocationCounter.h"

#include "Processor/Engine/HeldNoteTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage noteOff (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note);
}

juce::MidiMessage controller (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

// Keeps only as many notes as chooseHeldNotes reports, so tests compare whole lists.
std::vector<int> roots (const HeldNoteTracker& tracker)
{
    int notes[maxActiveRoots]{};
    const int count = tracker.chooseHeldNotes (notes);
    return { notes, notes + count };
}
}

TEST (HeldNoteTracker, ActiveRootsAreTheLastEightPressedInAscendingOrder)
{
    HeldNoteTracker tracker;
    const int pressed[] = { 70, 40, 90, 41, 60, 30, 80, 50, 61, 20 };

    for (const int note : pressed)
        EXPECT_TRUE (tracker.processMessage (noteOn (1, note, 100)));

    // Ten presses keep the last eight, dropping 70 and 40, sorted upward.
    EXPECT_EQ (roots (tracker), (std::vector<int>{ 20, 30, 41, 50, 60, 61, 80, 90 }));

    // Pressing an old key again makes it recent.
    tracker.processMessage (noteOn (1, 70, 100));
    // Among the last eight presses 90 is now the oldest, so the re-press of 70 pushes it out.
    EXPECT_EQ (roots (tracker), (std::vector<int>{ 20, 30, 41, 50, 60, 61, 70, 80 }));
}

TEST (HeldNoteTracker, ReleasedKeyStaysWhileThePedalIsDown)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage release;
    };

    // Each case frees a key held only by the sustain pedal on channel 3; 63 is read as pedal up,
    // 64 as down.
    const Case cases[] = { { "pedal up at 63", controller (3, 64, 63) },
                           { "reset all controllers", controller (3, 121, 0) },
                           { "all sound off", controller (3, 120, 0) },
                           { "all notes off", controller (3, 123, 0) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HeldNoteTracker tracker;
        EXPECT_FALSE (tracker.processMessage (controller (3, 64, 64))); // 64 is pedal down
        tracker.processMessage (noteOn (3, 60, 90));
        // With the pedal down the note-off keeps the key held, so nothing changes and the velocity
        // stays 90/127.
        EXPECT_FALSE (tracker.processMessage (noteOff (3, 60)));
        EXPECT_TRUE (tracker.isNoteHeld (60));
        EXPECT_FLOAT_EQ (tracker.getNoteVelocity (60), 90.0f / 127.0f);

        // The pedal of another channel does not release it.
        EXPECT_FALSE (tracker.processMessage (controller (4, 64, 0)));
        // Each release in the list frees the sustained key, sets its velocity to 0 and leaves no
        // key held.
        EXPECT_TRUE (tracker.processMessage (c.release));
        EXPECT_FALSE (tracker.isNoteHeld (60));
        EXPECT_EQ (tracker.getNoteVelocity (60), 0.0f);
        EXPECT_FALSE (tracker.anyNoteHeld());
    }
}

TEST (HeldNoteTracker, PedalUpKeepsKeysThatAreStillDown)
{
    HeldNoteTracker tracker;
    tracker.processMessage (controller (1, 64, 127));
    tracker.processMessage (noteOn (1, 60, 80));
    tracker.processMessage (noteOn (1, 64, 80));
    tracker.processMessage (noteOff (1, 60));

    // Pedal up frees 60, released under the pedal, but keeps 64, still down; a second pedal up
    // changes nothing and returns false.
    EXPECT_TRUE (tracker.processMessage (controller (1, 64, 0)));
    EXPECT_EQ (roots (tracker), (std::vector<int>{ 64 }));
    EXPECT_FALSE (tracker.processMessage (controller (1, 64, 0)));
}

TEST (HeldNoteTracker, SameKeyOnTwoChannels)
{
    HeldNoteTracker tracker;
    EXPECT_TRUE (tracker.processMessage (noteOn (1, 60, 40)));
    // The same key on a second channel does not change the held set, but its velocity, 110/127,
    // becomes the one reported.
    EXPECT_FALSE (tracker.processMessage (noteOn (2, 60, 110)));
    EXPECT_FLOAT_EQ (tracker.getNoteVelocity (60), 110.0f / 127.0f);

    EXPECT_FALSE (tracker.processMessage (noteOff (2, 60)));
    EXPECT_TRUE (tracker.isNoteHeld (60));
    // Releasing channel 2 brings back channel 1's velocity; the key is freed only when both
    // channels have released it.
    EXPECT_FLOAT_EQ (tracker.getNoteVelocity (60), 40.0f / 127.0f);
    EXPECT_TRUE (tracker.processMessage (noteOff (1, 60)));
    EXPECT_FALSE (tracker.isNoteHeld (60));
}

TEST (HeldNoteTracker, MessageRules)
{
    HeldNoteTracker tracker;
    tracker.processMessage (noteOn (1, 60, 100));

    // A note-on of velocity 0 is a note-off.
    EXPECT_TRUE (tracker.processMessage (juce::MidiMessage (0x90, 60, 0)));
    EXPECT_FALSE (tracker.isNoteHeld (60));

    // Velocity bytes beyond the data range are kept in range.
    const juce::uint8 loud[] = { 0x90, 61, 200 };
    // 200 is read as 127, so the velocity is 127/127 = 1.0.
    EXPECT_TRUE (tracker.processMessage (juce::MidiMessage (loud, 3)));
    EXPECT_FLOAT_EQ (tracker.getNoteVelocity (61), 1.0f);

    // A note-off of a key that is not down changes nothing.
    EXPECT_FALSE (tracker.processMessage (noteOff (5, 70)));

    // Non-note messages change nothing.
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x90, 0xf7 };
    // The 0x90 byte inside this system-exclusive message is data, not a note-on.
    EXPECT_FALSE (tracker.processMessage (juce::MidiMessage (sysex, 4)));
    EXPECT_FALSE (tracker.processMessage (juce::MidiMessage::pitchWheel (1, 9000)));
    EXPECT_FALSE (tracker.processMessage (controller (1, 7, 100)));
    EXPECT_FALSE (tracker.processMessage (juce::MidiMessage::midiClock()));
    EXPECT_EQ (roots (tracker), (std::vector<int>{ 61 }));

    tracker.reset();
    EXPECT_FALSE (tracker.anyNoteHeld());
    // Reset also clears press order, which reads 0 afterwards.
    EXPECT_EQ (tracker.getNoteOnOrder (61), 0u);
}

TEST (HeldNoteTracker, ClearingAChannelKeepsThePressOrderOfTheOthers)
{
    HeldNoteTracker tracker;

    for (int note = 30; note < 38; ++note)
        tracker.processMessage (noteOn (1, note, 100));

    tracker.processMessage (noteOn (2, 80, 100));
    // All notes off on channel 2 frees 80 and leaves channel 1's press order as it was.
    tracker.processMessage (controller (2, 123, 0));
    tracker.processMessage (noteOn (2, 81, 100));

    // 81 is the newest press, so it pushes out 30, the oldest.
    EXPECT_EQ (roots (tracker), (std::vector<int>{ 31, 32, 33, 34, 35, 36, 37, 81 }));
}

TEST (ActiveRootSet, PublishesAndReadsNotesAscending)
{
    ActiveRootSet set;
    int out[maxActiveRoots]{};
    EXPECT_EQ (set.read (out), 0);

    // Values outside 0 to 127 are dropped, so six published notes read back as four, ascending;
    // the sequence counter is even once publish returns.
    const int published[] = { 3, 63, 64, 127, -1, 128 };
    set.publish (published, 6);
    ASSERT_EQ (set.read (out), 4);
    EXPECT_EQ (std::vector<int> (out, out + 4), (std::vector<int>{ 3, 63, 64, 127 }));
    EXPECT_EQ (set.sequence.load() % 2, 0u);
}

TEST (ActiveRootSet, FirstRootIsPackedWithItsVelocity)
{
    HeldNoteTracker tracker;
    tracker.processMessage (noteOn (1, 60, 100));
    tracker.processMessage (noteOn (1, 72, 20));

    int notes[maxActiveRoots]{};
    const int count = tracker.chooseHeldNotes (notes);
    // The lowest root, 60, packs as raw velocity above note plus one: (100 << 8) | 61 = 25661; no
    // roots, or a negative first root, packs to 0.
    EXPECT_EQ (packFirstRoot (tracker, notes, count), (100 << 8) | 61);
    EXPECT_EQ (packFirstRoot (tracker, notes, 0), 0);

    const int negative[] = { -1 };
    EXPECT_EQ (packFirstRoot (tracker, negative, 1), 0);
}

TEST (HeldNoteTracker, AudioThreadCallsDoNotAllocate)
{
    HeldNoteTracker tracker;
    ActiveRootSet set;
    const auto on = noteOn (1, 60, 100);
    const auto pedal = controller (1, 64, 127);
    const auto off = noteOff (1, 60);
    const auto allOff = controller (1, 123, 0);
    int notes[maxActiveRoots]{};

    // Only allocations made while the counter is in scope count, so the setup above is excluded;
    // each call below must allocate nothing.
    const ScopedAllocationCounter allocations;
    tracker.processMessage (pedal);
    tracker.processMessage (on);
    tracker.processMessage (off);
    const int count = tracker.chooseHeldNotes (notes);
    set.publish (notes, count);
    set.read (notes);
    packFirstRoot (tracker, notes, count);
    tracker.processMessage (allOff);
    auto copy = tracker;
    copy.reset();
    EXPECT_EQ (allocations.getCount(), 0u);
}
