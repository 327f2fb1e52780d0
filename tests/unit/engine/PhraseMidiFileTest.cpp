/*
 * Checks the MIDI file the phrase engine writes for a configured phrase. The fixture configures
 * the engine, writes to a temporary .mid path and reads the result back in one of two ways: as raw
 * bytes compared against hand-built byte lists, or parsed through juce::MidiFile as a single
 * track. The offsets above locate the tempo, time signature and first note events, so tests that
 * slice there rely on the event order the first test pins down byte for byte. Other tests cover
 * tempo clamping, pitch folding, velocity rounding, repeated pitches, refusal of impossible input
 * and folder creation.
 */
#include "../../phrase/PhraseSettings.h"
#include "Processor/Engine/PhraseEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

// Header 14 bytes, track chunk header 8, tempo 7, time signature 8: the first note event starts here.
constexpr size_t tempoAt = 22, timeSignatureAt = 29, firstNoteAt = 37;

// Each test gets a fresh engine and its own temporary path; target is initialised from temporary,
// so temporary must stay declared before it.
class PhraseMidiFileTest : public ::testing::Test
{
protected:
    // Only division, density, allowed pads, rhythm and feel vary across tests; the other two
    // phraseSettings arguments stay fixed at 0.35 and 1.
    void configure (int division, float density, PadMask allowed, float rhythm = 0.0f, int feel = 0)
    {
        engine->configure (phraseSettings (division, density, 0.35f, rhythm, 1, allowed, feel));
    }

    // The defaults are root 60, half velocity, 120 bpm, 4/4 and below false, which the pitch test
    // shows adds the pad to the root; returns what the engine reports.
    bool write (int root = 60, float velocity = 0.5f, double bpm = 120.0, int numerator = 4, int denominator = 4,
                bool below = false)
    {
        return engine->writePhraseMidiFile (target, root, velocity, bpm, numerator, denominator, below);
    }

    // Reads the whole file on each call, widening every byte to int so results compare directly
    // with brace-built Bytes lists.
    Bytes bytes() const
    {
        juce::MemoryBlock block;
        target.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The end is clamped to the file size, so a file shorter than expected gives a short slice and
    // a failed comparison instead of a read past the end.
    Bytes slice (size_t from, size_t count) const
    {
        const auto all = bytes();
        return { all.begin() + (long) from, all.begin() + (long) std::min (all.size(), from + count) };
    }

    // EXPECT rather than ASSERT lets it still return: an unreadable file gives an empty sequence
    // and the caller's own checks then fail.
    juce::MidiMessageSequence readTrack() const
    {
        juce::MidiFile file;
        juce::FileInputStream stream (target);
        EXPECT_TRUE (file.readFrom (stream));
        EXPECT_EQ (file.getNumTracks(), 1);
        return file.getNumTracks() > 0 ? *file.getTrack (0) : juce::MidiMessageSequence();
    }

    std::unique_ptr<PhraseEngine> engine = std::make_unique<PhraseEngine>();
    // Names a .mid file in the temporary folder, which is removed when the fixture is destroyed.
    juce::TemporaryFile temporary{ ".mid" };
    juce::File target = temporary.getFile();
};

// Most significant byte first, the order a MIDI chunk length is stored in.
Bytes bigEndian32 (int value)
{
    return { (value >> 24) & 0xff, (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff };
}

void append (Bytes& to, const Bytes& more)
{
    to.insert (to.end(), more.begin(), more.end());
}
}

TEST_F (PhraseMidiFileTest, SmallPhraseGivesExactlyTheseBytes)
{
    // Half notes on the root, every step sounding, no swing or timing offsets: each repetition plays ticks 0, 96,
    // 192 and 288, so the cycle holds 16 notes 1920 file ticks apart.
    configure (0, 1.0f, PadMasks::rootPad);
    ASSERT_TRUE (write());

    // Tempo meta event, then time signature meta event, both at delta 0; their positions are what
    // tempoAt and timeSignatureAt point to.
    Bytes track{ 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 };

    for (int note = 0; note < 16; ++note)
    {
        // Velocity 0.8 x 0.5 x 127 = 50.8 rounds to 51; a note lasts 240 ticks (81 70); the gap is 1680 (8D 10).
        append (track, note == 0 ? Bytes{ 0x00 } : Bytes{ 0x8d, 0x10 });
        append (track, { 0x90, 0x3c, 0x33, 0x81, 0x70, 0x80, 0x3c, 0x00 });
    }

    // The last note starts at 15 x 1920 = 28800 and ends at 29040, so one more 1680 gap reaches
    // the cycle end.
    append (track, { 0x8d, 0x10, 0xff, 0x2f, 0x00 }); // end of track at 30720

    // File header with format 1 and one track, then the track chunk tag; the chunk length is
    // computed from the assembled track so it stays consistent with the events above.
    Bytes expected{ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k' };
    append (expected, bigEndian32 ((int) track.size()));
    append (expected, track);
    EXPECT_EQ (bytes(), expected);
}

TEST_F (PhraseMidiFileTest, TimeSignatureSetsTheBarAndTheCycle)
{
    struct Case
    {
        int numerator, denominator;
        Bytes signature;
        double cycleEnd;
    };

    // cycleEnd grows with the bar: 6/8 and 3/4 share 288 and so end at the same tick, 7/8 gets 336
    // and 4/4 gets 384.
    const Case cases[] = { { 4, 4, { 0x04, 0x02, 0x01, 0x60 }, 4 * 384 * 20 },
                           { 7, 8, { 0x07, 0x03, 0x01, 0x60 }, 4 * 336 * 20 },
                           { 6, 8, { 0x06, 0x03, 0x01, 0x60 }, 4 * 288 * 20 },
                           { 3, 4, { 0x03, 0x02, 0x01, 0x60 }, 4 * 288 * 20 } };

    configure (0, 1.0f, PadMasks::rootPad);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        // Each case starts with no file, so a refused write cannot leave the previous case's bytes
        // to be checked.
        target.deleteFile();
        ASSERT_TRUE (write (60, 0.5f, 120.0, c.numerator, c.denominator));
        // The offset skips the delta and the three meta header bytes to reach the signature's four
        // data bytes.
        EXPECT_EQ (slice (timeSignatureAt + 4, 4), c.signature);
        EXPECT_EQ (readTrack().getEndTime(), c.cycleEnd);
    }
}

TEST_F (PhraseMidiFileTest, TempoIsClampedAndInvalidTempoIs120)
{
    struct Case
    {
        double bpm;
        Bytes microseconds;
    };

    // 0 and NaN fall back to the same bytes as 120 bpm; 10 bpm comes out as 3000000 microseconds
    // per quarter, which is 20 bpm, so it is raised.
    const Case cases[] = { { 120.0, { 0x07, 0xa1, 0x20 } },
                           { 0.0, { 0x07, 0xa1, 0x20 } },
                           { std::nan (""), { 0x07, 0xa1, 0x20 } },
                           { 1000.0, { 0x00, 0xea, 0x9c } }, // 60060
                           { 10.0, { 0x2d, 0xc6, 0xc0 } } }; // 3000000

    configure (0, 1.0f, PadMasks::rootPad);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        target.deleteFile();
        ASSERT_TRUE (write (60, 0.5f, c.bpm));
        // The offset skips the delta and meta header to the 3-byte microseconds value.
        EXPECT_EQ (slice (tempoAt + 4, 3), c.microseconds);
    }
}

TEST_F (PhraseMidiFileTest, PitchesFoldIntoTheMidiRangeInTheirPitchClass)
{
    struct Case
    {
        int root, pad;
        bool below;
        int pitch;
    };

    // Folding keeps the pitch class: 120 + 24 = 144 drops two octaves to 120, 127 + 1 = 128 drops
    // one to 116, 100 + 27 = 127 just fits, 0 - 1 = -1 rises to 11, and 60 - 7 = 53 needs no
    // folding.
    const Case cases[] = { { 120, 24, false, 120 }, { 5, 12, true, 5 }, { 127, 1, false, 116 },
                           { 100, 27, false, 127 }, { 0, 1, true, 11 }, { 60, 7, true, 53 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + (c.below ? " - " : " + ") + juce::String (c.pad));
        // Only the pad under test is allowed, so every note of the phrase takes that one pitch.
        configure (0, 1.0f, PadMask (1) << c.pad);
        target.deleteFile();
        ASSERT_TRUE (write (c.root, 0.5f, 120.0, 4, 4, c.below));

        const auto track = readTrack();
        int notes = 0;

        for (const auto* event : track)
            if (event->message.isNoteOn())
            {
                EXPECT_EQ (event->message.getNoteNumber(), c.pitch);
                ++notes;
            }

        // Sixteen notes, as in the byte-exact test with the same division and density.
        EXPECT_EQ (notes, 16);
    }
}

TEST_F (PhraseMidiFileTest, VelocityIsRoundedAndKeptAudible)
{
    struct Case
    {
        float velocity;
        int expected;
    };

    // At 1.0 the velocity is 0.8 x 127 = 101.6, rounded to 102; 2.0 is clamped to the same 102, 0
    // is raised to 1 so the note still sounds, and NaN is treated like 1.0.
    const Case cases[] = { { 0.5f, 51 }, { 1.0f, 102 }, { 2.0f, 102 }, { 0.0f, 1 }, { std::nanf (""), 102 } };
    configure (0, 1.0f, PadMasks::rootPad);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocity);
        target.deleteFile();
        ASSERT_TRUE (write (60, c.velocity));
        // The offset skips the delta, status and note number to reach the velocity byte.
        EXPECT_EQ (slice (firstNoteAt + 3, 1), Bytes{ c.expected });
    }
}

TEST_F (PhraseMidiFileTest, RepeatedPitchIsCutAndSwitchedOffBeforeItStartsAgain)
{
    // Triplet sixteenths: a note every 160 file ticks, shorter than a note's 240.
    configure (3, 1.0f, PadMasks::rootPad, 0.0f, 2);
    ASSERT_TRUE (write());
    // The first note-off comes after 160 ticks rather than 240, and the next note-on follows at
    // delta 0, so the pitch is off before it sounds again.
    EXPECT_EQ (slice (firstNoteAt, 13),
               (Bytes{ 0x00, 0x90, 0x3c, 0x33, 0x81, 0x20, 0x80, 0x3c, 0x00, 0x00, 0x90, 0x3c, 0x33 }));
}

TEST_F (PhraseMidiFileTest, SwungPhraseHasNoOverlapsAndEndsInTheCycle)
{
    // Every pad, density 0.8 and full rhythm give many notes on many pitches, the case most likely
    // to make notes collide.
    configure (3, 0.8f, PadMasks::allPads, 1.0f);
    ASSERT_TRUE (write (60, 0.9f, 97.0, 4, 4, false));

    const auto track = readTrack();
    // Per-pitch state indexed by MIDI note number: when its last note ended and whether it is
    // sounding now.
    double lastOff[128]{};
    bool sounding[128]{};
    int notes = 0;

    for (const auto* event : track)
    {
        const auto& m = event->message;
        const auto time = m.getTimeStamp();

        if (m.isNoteOn())
        {
            ASSERT_FALSE (sounding[m.getNoteNumber()]) << "overlap at " << time;
            // A note-on at the same tick as its pitch's last note-off is allowed.
            ASSERT_GE (time, lastOff[m.getNoteNumber()]);
            // Every note must start at least one full 240-tick note length before the 30720-tick
            // cycle end.
            ASSERT_LE (time, 30720.0 - 240.0);
            sounding[m.getNoteNumber()] = true;
            ++notes;
        }
        else if (m.isNoteOff())
        {
            ASSERT_TRUE (sounding[m.getNoteNumber()]);
            sounding[m.getNoteNumber()] = false;
            lastOff[m.getNoteNumber()] = time;
        }
    }

    // Keeps a sparse phrase from passing the overlap checks trivially.
    EXPECT_GT (notes, 50);
    EXPECT_EQ (track.getEndTime(), 30720.0);
}

TEST_F (PhraseMidiFileTest, RefusesWhatItCannotWrite)
{
    struct Case
    {
        const char* name;
        int root, numerator, denominator;
    };

    // 11/1 passes the numerator and denominator checks on their own, so this case is refused only
    // for the length of the bar.
    const Case cases[] = { { "root below 0", -1, 4, 4 },      { "root above 127", 128, 4, 4 },
                           { "numerator 0", 60, 0, 4 },       { "numerator 65", 60, 65, 4 },
                           { "denominator 3", 60, 4, 3 },     { "denominator 0", 60, 4, 0 },
                           { "denominator 128", 60, 4, 128 }, { "bar of 2112 ticks", 60, 11, 1 } };

    configure (0, 1.0f, PadMasks::rootPad);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (write (c.root, 0.5f, 120.0, c.numerator, c.denominator));
        // A refused write must leave no file behind.
        EXPECT_FALSE (target.exists());
    }

    // Zero density gives a phrase with no notes, which is also refused.
    configure (0, 0.0f, PadMasks::allPads);
    EXPECT_FALSE (write()) << "a phrase with no note";
    EXPECT_FALSE (target.exists());
}

TEST_F (PhraseMidiFileTest, CreatesTheMissingFolder)
{
    configure (0, 1.0f, PadMasks::rootPad);
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("phrase", "");
    // Two levels of folders that do not exist yet; the write has to create both.
    target = folder.getChildFile ("inner").getChildFile ("phrase.mid");

    EXPECT_TRUE (write());
    // More than the 14-byte header, so a track chunk was written as well.
    EXPECT_GT (target.getSize(), 14);
    // target now lies outside the TemporaryFile, so the folder has to be removed here.
    folder.deleteRecursively();
}
