/*
 * Tests how the voice bank keys roots to voices, steals the oldest note when every voice is taken,
 * releases and frees voices, spreads held roots in pan and detune, and scales the mix by the voice
 * count. Voice state is read through EngineTestAccess, and voiceOf finds a root's voice by
 * scanning each voice's root. Spread targets and the mix gain are checked only after a render,
 * since the bank applies them per block.
 */
#include "Processor/Engine/SynthVoiceBank.h"

#include "EngineTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// A throwaway stereo buffer, for tests that only need the bank's state to advance.
void renderBlock (SynthVoiceBank& bank, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    bank.render (buffer, 0, numSamples);
}

// Index of the voice keyed to root, or -1 if no voice is.
int voiceOf (const SynthVoiceBank& bank, int root)
{
    for (int i = 0; i < SynthVoiceBank::numVoices; ++i)
        if (EngineTestAccess::getVoiceRoot (bank, i) == root)
            return i;

    return -1;
}

// Frequency ratio to cents: a ratio of 2 is 1200.
float centsOf (float ratio)
{
    return 1200.0f * std::log2 (ratio);
}
}

TEST (SynthVoiceBankVoices, NinthRootStealsTheOldestNoteAndHeldRootsKeepTheirVoices)
{
    SynthVoiceBank bank;
    bank.prepare (48000.0);
    bank.setParameters (2, 0.5f, 2.0f, 0.8f);

    // Eight roots take voices 0 to 7 in order.
    for (int root = 60; root < 68; ++root)
        bank.noteOn (root, root, 1.0f);

    // Every held root plays its next notes on its own voice.
    for (int root = 60; root < 68; ++root)
    {
        bank.noteOn (root, root + 12, 1.0f);
        EXPECT_EQ (voiceOf (bank, root), root - 60);
    }

    bank.noteOn (60, 62, 1.0f); // root 60 now has the newest note; 61 the oldest
    // A ninth root takes voice 1 from root 61, the oldest note, and the active count stays at
    // eight.
    bank.noteOn (70, 70, 1.0f);
    EXPECT_EQ (voiceOf (bank, 70), 1);
    EXPECT_EQ (voiceOf (bank, 61), -1);
    EXPECT_EQ (voiceOf (bank, 60), 0);
    EXPECT_EQ (bank.countActiveVoices(), 8);

    // A stolen voice jumps to its new pitch; a root's own voice glides.
    EXPECT_FLOAT_EQ (EngineTestAccess::getCurrentFrequency (EngineTestAccess::getVoice (bank, 1)), 466.16376f);
    // 466.16 Hz is note 70, reached at once; note 82 then glides on the same voice, so 240 samples
    // in the frequency lies strictly between note 70 and note 82 at 932.33 Hz.
    bank.noteOn (70, 82, 1.0f);
    renderBlock (bank, 240);
    EXPECT_GT (EngineTestAccess::getCurrentFrequency (EngineTestAccess::getVoice (bank, 1)), 466.2f);
    EXPECT_LT (EngineTestAccess::getCurrentFrequency (EngineTestAccess::getVoice (bank, 1)), 932.3f);
}

TEST (SynthVoiceBankVoices, NoteOffReleasesAndFreesTheVoice)
{
    SynthVoiceBank bank;
    bank.prepare (48000.0);
    bank.noteOn (200, 60, 1.0f); // clamped to root 127
    bank.noteOn (40, 40, 1.0f);
    EXPECT_EQ (voiceOf (bank, 127), 0);

    // 41 is not a held root, so this changes nothing.
    bank.noteOff (41);
    bank.noteOff (40);
    EXPECT_EQ (voiceOf (bank, 40), -1);
    EXPECT_EQ (bank.countActiveVoices(), 2); // releasing for 10 ms

    // At 48 kHz the 10 ms release is 480 samples: one short of that the voice still counts, and
    // the last sample frees it.
    renderBlock (bank, 479);
    EXPECT_EQ (bank.countActiveVoices(), 2);
    renderBlock (bank, 1);
    EXPECT_EQ (bank.countActiveVoices(), 1);

    // The freed voice is the first free one for the next root.
    bank.noteOn (50, 50, 1.0f);
    EXPECT_EQ (voiceOf (bank, 50), 1);
}

TEST (SynthVoiceBankVoices, PrepareKeepsSoundingVoicesAndResetSilencesAll)
{
    SynthVoiceBank bank;
    bank.prepare (48000.0);
    bank.setParameters (0, 0.5f, 0.02f, 0.8f);
    bank.noteOn (60, 60, 1.0f);
    renderBlock (bank, 4800); // decayed away, still keyed to root 60
    bank.setParameters (0, 0.5f, 2.0f, 0.8f);
    bank.noteOn (62, 62, 1.0f);

    // Preparing drops the voice that decayed to silence but keeps root 62 sounding on voice 1.
    bank.prepare (96000.0);
    EXPECT_EQ (voiceOf (bank, 60), -1);
    EXPECT_EQ (voiceOf (bank, 62), 1);

    // The age counter continues from the kept voice: the next steal takes the oldest note.
    for (int root = 70; root < 77; ++root)
        bank.noteOn (root, root, 1.0f);

    // Roots 70 to 76 fill the seven free voices, so 90 must steal, and it takes voice 1 because
    // 62's note is older than theirs.
    bank.noteOn (90, 90, 1.0f);
    EXPECT_EQ (voiceOf (bank, 90), 1);

    bank.reset();
    EXPECT_EQ (bank.countActiveVoices(), 0);

    for (int i = 0; i < SynthVoiceBank::numVoices; ++i)
        EXPECT_EQ (EngineTestAccess::getVoiceRoot (bank, i), -1);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    bank.render (buffer, 0, 512);
    // After reset nothing sounds, so the render adds exact zeros.
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

//==============================================================================
TEST (SynthVoiceBankSpread, PanAndDetuneFollowTheRootsPositions)
{
    struct Expected
    {
        int root;
        float leftGain, rightGain, cents;
    };

    struct Case
    {
        std::vector<int> roots;
        std::vector<Expected> expected;
    };

    // Equal-power gains for a position x from -1 to 1 at 0.35 of the full pan width: x = 0 gives a
    // quarter pi, 0.7071 on each side, and x = -1 gives 0.8725 left and 0.4886 right.
    const auto gains = [] (float x)
    {
        const auto angle = (x * 0.35f + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        return std::make_pair (std::cos (angle), std::sin (angle));
    };

    // The lowest root sits at -1 with -3 cents and the highest at +1 with +3; roots between lie in
    // proportion to pitch, as 62 and 64 at -2/3 and -1/3 of the span from 60 to 72 show, and
    // detune scales the same way.
    const Case cases[] = {
        { { 60 }, { { 60, 0.70710677f, 0.70710677f, 0.0f } } },
        { { 48, 60 }, { { 48, 0.8724960f, 0.4886212f, -3.0f }, { 60, 0.4886212f, 0.8724960f, 3.0f } } },
        { { 60, 63 }, // less than an octave apart: a quarter of the way out
          { { 60, gains (-0.25f).first, gains (-0.25f).second, -0.75f },
            { 63, gains (0.25f).first, gains (0.25f).second, 0.75f } } },
        { { 72, 60, 62, 64 },
          { { 60, 0.8724960f, 0.4886212f, -3.0f },
            { 62, gains (-2.0f / 3.0f).first, gains (-2.0f / 3.0f).second, -2.0f },
            { 64, gains (-1.0f / 3.0f).first, gains (-1.0f / 3.0f).second, -1.0f },
            { 72, 0.4886212f, 0.8724960f, 3.0f } } },
    };

    for (const auto& c : cases)
    {
        SynthVoiceBank bank;
        bank.prepare (48000.0);

        for (auto root : c.roots)
            bank.noteOn (root, root, 1.0f);

        // The spread is set during render, so the targets are read afterwards.
        renderBlock (bank, 16);

        for (const auto& e : c.expected)
        {
            const auto& voice = EngineTestAccess::getVoice (bank, voiceOf (bank, e.root));
            EXPECT_NEAR (EngineTestAccess::getPanLeftTarget (voice), e.leftGain, 1.0e-5f) << e.root;
            EXPECT_NEAR (EngineTestAccess::getPanRightTarget (voice), e.rightGain, 1.0e-5f) << e.root;
            EXPECT_NEAR (centsOf (EngineTestAccess::getDetuneRatio (voice)), e.cents, 1.0e-3f) << e.root;
        }
    }
}

TEST (SynthVoiceBankSpread, SingleRootSoundsTheSameOnBothChannels)
{
    SynthVoiceBank bank;
    bank.prepare (48000.0);
    // A single root sits in the centre with no detune, so both channels must get identical
    // samples.
    bank.noteOn (60, 67, 1.0f);
    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    bank.render (buffer, 0, 2048);

    // Makes sure the equality check is not passing on silence.
    ASSERT_GT (buffer.getMagnitude (0, 0, 2048), 0.01f);

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

//==============================================================================
TEST (SynthVoiceBankMix, GainIsOneOverTheRootOfTheVoiceCountAndRampsOverTwentyMilliseconds)
{
    SynthVoiceBank bank;
    bank.prepare (48000.0);
    bank.noteOn (60, 60, 1.0f);
    // 960 samples are the 20 ms ramp at 48 kHz, so the one-voice gain has settled at 1.
    renderBlock (bank, 960);
    EXPECT_FLOAT_EQ (EngineTestAccess::getMixGain (bank), 1.0f);

    for (int root = 61; root < 64; ++root)
        bank.noteOn (root, root, 1.0f);

    // Four voices target 1 / sqrt 4 = 0.5; halfway through the ramp the gain is 0.75, so the ramp
    // is linear.
    renderBlock (bank, 480);
    EXPECT_NEAR (EngineTestAccess::getMixGain (bank), 0.75f, 1.0e-5f);
    renderBlock (bank, 479);
    EXPECT_GT (EngineTestAccess::getMixGain (bank), 0.5f);
    // The 960th sample lands exactly on the target.
    renderBlock (bank, 1);
    EXPECT_FLOAT_EQ (EngineTestAccess::getMixGain (bank), 0.5f);
}

TEST (SynthVoiceBankMix, LongBlockRendersInChunksAsSeamlesslyAsShortBlocks)
{
    // At 384 kHz the 20 ms gain ramp spans the first chunk border (4096), so a break in it would show.
    constexpr double rate = 384000.0;
    constexpr int length = 10000;

    SynthVoiceBank whole, pieces;

    // Both banks get identical settings and notes, so only the block sizes differ.
    for (auto* bank : { &whole, &pieces })
    {
        bank->prepare (rate);
        bank->setParameters (2, 0.7f, 2.0f, 0.8f);

        for (int root = 48; root < 52; ++root)
            bank->noteOn (root, root + 7, 0.9f);
    }

    juce::AudioBuffer<float> expected (2, length), out (2, length);
    expected.clear();
    out.clear();

    // Hundred-sample blocks are the reference; the single 10000-sample call must match them bit
    // for bit.
    for (int start = 0; start < length; start += 100)
        pieces.render (expected, start, 100);

    whole.render (out, 0, length);
    // By the end, the 7680-sample ramp (20 ms at 384 kHz) has reached 0.5 for four voices.
    EXPECT_FLOAT_EQ (EngineTestAccess::getMixGain (whole), 0.5f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
}

TEST (SynthVoiceBankMix, NonFiniteSettingsNeverReachTheOutput)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    SynthVoiceBank bank;
    bank.prepare (44100.0);
    // An out-of-range oscillator, NaN and infinite settings, roots and notes outside 0 to 127 and
    // non-finite velocities come both before and between renders.
    bank.setParameters (-7, nan, nan, nan);
    bank.noteOn (60, 300, nan);
    bank.noteOn (-5, -40, inf);
    bank.setParameters (99, inf, -inf, inf);

    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    bank.render (buffer, 0, 4096);
    bank.setParameters (1, -inf, inf, -inf);
    bank.render (buffer, 0, 4096);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << ch << " " << i;

    // Every sample is finite yet not all are zero, so the bank still sounds instead of only
    // falling silent.
    EXPECT_GT (buffer.getMagnitude (0, 4096), 0.0f);
}
