/*
 * Tests the synth voice, its envelope, its filter and its wavetable oscillator through their
 * public calls, with EngineTestAccess reading private state such as the table level, envelope
 * level, current frequency, filter cutoff and shape crossfade. Most tests prepare a voice with
 * setUp, start a note, render a set number of samples and then check either that state or the
 * rendered buffer. Gain and pan ramps are checked by rendering two identically prepared voices and
 * dividing their outputs, so the shared waveform cancels and only the changed gain remains.
 * Spectral tests use powerSpectrum to bound energy above 0.45 of the rate and away from the
 * harmonics.
 */
#include "Processor/Engine/SynthVoice.h"
#include "EngineTestAccess.h"
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using namespace SynthTestSupport;

namespace
{
// Equal temperament with note 69 at 440 Hz; note 57 gives 440 × 2^-1 = 220 Hz and note 96 gives
// about 2093 Hz.
float noteFrequency (int note)
{
    return (float) (440.0 * std::pow (2.0, (note - 69) / 12.0));
}

// Renders both voices and gives, per sample of the channel, a's output over b's (NaN where b is too small).
std::vector<float> outputRatio (SynthVoice& a, SynthVoice& b, int numSamples, int numChannels, int channel)
{
    // Both voices render the same number of samples from their current state, so sample i of each
    // lines up.
    const auto outA = render (a, numSamples, numChannels);
    const auto outB = render (b, numSamples, numChannels);
    std::vector<float> ratio ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto denominator = outB.getSample (channel, i);
        // Near a zero crossing of b the quotient would blow up, so those samples become NaN and
        // expectRamp skips them.
        ratio[(size_t) i] = std::abs (denominator) > 1.0e-3f ? outA.getSample (channel, i) / denominator
                                                             : std::numeric_limits<float>::quiet_NaN();
    }

    return ratio;
}

// Checks that a ratio follows a linear ramp from `from` to `to` that ends on sample `steps`.
void expectRamp (const std::vector<float>& ratio, float from, float to, int steps)
{
    int checked = 0;

    for (size_t i = 0; i < ratio.size(); ++i)
    {
        if (std::isnan (ratio[i]))
            continue;

        // Progress is (i + 1) / steps, capped at 1, so sample steps − 1 is the first to sit on
        // `to`; with steps 960, sample 479 expects the midpoint.
        const auto progress = juce::jmin (1.0f, (float) (i + 1) / (float) steps);
        EXPECT_NEAR (ratio[i], from + (to - from) * progress, 2.0e-4f) << "sample " << i << " of " << steps;
        ++checked;
    }

    // At least half the samples must have been compared, so the check cannot pass by skipping
    // nearly everything as NaN.
    EXPECT_GT (checked, (int) ratio.size() / 2);
}
}

//==============================================================================
TEST (SynthVoiceOscillator, HighestNoteAtCdRatePlaysTheSingleHarmonicTable)
{
    SynthVoice voice;
    setUp (voice, 44100.0, 3);
    voice.startNote (127, 1.0f, false);
    render (voice, 64);
    // Level 6 holds 64 >> 6 = 1 harmonic, so the top note plays a pure fundamental.
    EXPECT_EQ (EngineTestAccess::getTableLevel (voice), 6);

    // A second startNote on the same sounding voice must select the table again for the new pitch.
    voice.startNote (96, 1.0f, false);
    render (voice, 64);
    // Level 3 keeps 64 >> 3 = 8 harmonics; 8 × 2093 ≈ 16.7 kHz stays below 0.45 × 44100 ≈ 19.8
    // kHz.
    EXPECT_EQ (EngineTestAccess::getTableLevel (voice), 3); // 2093 Hz: above 1240.3 Hz, at or below 2480.6 Hz
}

TEST (SynthVoiceOscillator, NotesAcrossTheKeyboardHaveNoPartialsButTheirHarmonicsBelowTheLimit)
{
    constexpr int n = 2048;

    for (const auto rate : { 44100.0, 48000.0 })
    {
        for (const auto shape : { 2, 3 })
        {
            // Notes 36, 43, … up to 127 (36 + 13 × 7), so the top note is included.
            for (int note = 36; note <= 127; note += 7)
            {
                SynthVoice voice;
                setUp (voice, rate, shape);
                voice.startNote (note, 1.0f, false);
                // The first 2000 samples cover the attack and parameter ramps, so the analysed
                // block is steady.
                render (voice, 2000);
                const auto out = render (voice, n);
                const auto power = powerSpectrum (out.getReadPointer (0), n);

                // With n = 2048 each bin spans about 21.5 Hz at 44.1 kHz.
                const auto binWidth = rate / n;
                const auto f0 = noteFrequency (note);
                double total = 0.0, aboveLimit = 0.0, offHarmonic = 0.0;

                for (size_t bin = 1; bin < power.size(); ++bin)
                {
                    const auto frequency = (double) bin * binWidth;
                    // Nearest harmonic number, at least 1, so bins below the fundamental are
                    // compared with it.
                    const auto harmonic = juce::jmax (1.0, std::round (frequency / f0));
                    // Five bins either side of a harmonic count as that harmonic, allowing for
                    // spectral leakage.
                    const auto nearHarmonic = std::abs (frequency - harmonic * f0) <= 5.0 * binWidth;
                    total += power[bin];

                    // Power above 0.45 of the rate, with the same five-bin margin, counts against
                    // the limit.
                    if (frequency > 0.45 * rate + 5.0 * binWidth)
                        aboveLimit += power[bin];

                    if (! nearHarmonic)
                        offHarmonic += power[bin];
                }

                ASSERT_GT (total, 0.0);
                EXPECT_LT (aboveLimit / total, 1.0e-6) << rate << " shape " << shape << " note " << note;
                EXPECT_LT (offHarmonic / total, 1.0e-5) << rate << " shape " << shape << " note " << note;
            }
        }
    }
}

TEST (SynthVoiceOscillator, FourKilohertzRunsTheSoundAtEightKilohertz)
{
    SynthVoice voice;
    setUp (voice, 4000.0, 0);
    EXPECT_FLOAT_EQ (EngineTestAccess::getTargetCutoff (EngineTestAccess::getFilter (voice)), 3600.0f); // 0.45 × 8000

    voice.startNote (57, 1.0f, false); // 220 Hz
    render (voice, 64);
    // Each rendered sample counts as one sample at 8000 Hz, so the 8 ms attack is over after 64
    // samples and one 220 Hz cycle spans about 36.4 samples.
    EXPECT_FLOAT_EQ (EngineTestAccess::getEnvelopeLevel (voice), 1.0f); // 8 ms of 8000 Hz

    // One cycle of 220 Hz lasts 8000 / 220 samples.
    const auto out = render (voice, 4000);
    std::vector<int> upwardCrossings;

    for (int i = 1; i < out.getNumSamples(); ++i)
        if (out.getSample (0, i - 1) < 0.0f && out.getSample (0, i) >= 0.0f)
            upwardCrossings.push_back (i);

    ASSERT_GT (upwardCrossings.size(), 10u);
    // Mean period is the span from the first to the last upward crossing divided by the number of
    // intervals between them.
    const auto period =
        (double) (upwardCrossings.back() - upwardCrossings.front()) / (double) (upwardCrossings.size() - 1);
    EXPECT_NEAR (period, 8000.0 / 220.0, 0.1);

    // The release lasts 80 samples here: still active after 79, silent after the 80th.
    voice.release();
    render (voice, 79);
    EXPECT_TRUE (voice.isActive());
    render (voice, 1);
    EXPECT_FALSE (voice.isActive()); // 10 ms of 8000 Hz
}

//==============================================================================
// Two voices in the same state; a change to one shows as the ratio of their outputs.
class SynthVoiceRamps : public ::testing::TestWithParam<double>
{
protected:
    // Both voices get identical settings and render 400 samples, past the attack at either rate,
    // so they stay sample-aligned until a test changes one of them.
    void SetUp() override
    {
        for (auto* voice : { &a, &b })
        {
            setUp (*voice, GetParam(), 0, 1.0f, 2.0f, 0.8f);
            voice->setPan (1.0f, 1.0f);
            voice->startNote (57, 1.0f, false);
            // Rendering in stereo lets later steps compare each channel's pan gain.
            render (*voice, 400, 2);
        }
    }

    // Ramp length in host samples, rounded down; 0.02 s gives 960 at 48 kHz and 80 at 4 kHz.
    int steps (double seconds) const { return (int) std::floor (seconds * GetParam()); }

    SynthVoice a, b;
};

TEST_P (SynthVoiceRamps, LevelPanAndVelocityRampOverTheirTimesAtTheHostRate)
{
    // The last value drops from 0.8 to 0.4, so a's output relative to b's should ramp from 1 to
    // 0.5.
    a.setParameters (0, 1.0f, 2.0f, 0.4f);
    // Twice the ramp length is rendered so the second half checks that the ratio holds at its end
    // value.
    expectRamp (outputRatio (a, b, 2 * steps (0.02), 2, 0), 1.0f, 0.5f, steps (0.02));

    // Channel 0 already plays at half level, so a left gain of 0.25 takes the ratio from 0.5 to
    // 0.125.
    a.setPan (0.25f, 1.0f);
    b.setPan (1.0f, 1.0f);
    expectRamp (outputRatio (a, b, 2 * steps (0.02), 2, 0), 0.5f, 0.125f, steps (0.02));

    // Both voices restart the same note, keeping them aligned; channel 1 has gain 1 on both, so
    // only a's level of 0.5 and its velocity ramp from 1 to 0.5 remain, giving 0.5 → 0.25 over 4
    // ms.
    a.startNote (57, 0.5f, false);
    b.startNote (57, 1.0f, false);
    expectRamp (outputRatio (a, b, 4 * steps (0.004), 2, 1), 0.5f, 0.25f, steps (0.004));
}

TEST_P (SynthVoiceRamps, GlideRampsTheFrequencyOverTenMillisecondsAndAJumpIsImmediate)
{
    const auto from = noteFrequency (57), to = noteFrequency (69);
    const auto glideSteps = steps (0.01);

    a.startNote (69, 1.0f, true);
    render (a, glideSteps / 2);
    EXPECT_NEAR (EngineTestAccess::getCurrentFrequency (a),
                 from + (to - from) * (float) (glideSteps / 2) / (float) glideSteps, 0.01f);
    // After glideSteps − 1 samples in all, the glide is one sample short of its target.
    render (a, glideSteps - glideSteps / 2 - 1);
    EXPECT_LT (EngineTestAccess::getCurrentFrequency (a), to);
    render (a, 1);
    EXPECT_FLOAT_EQ (EngineTestAccess::getCurrentFrequency (a), to);

    // Without glide a sounding voice takes the new frequency at once.
    b.startNote (69, 1.0f, false);
    EXPECT_FLOAT_EQ (EngineTestAccess::getCurrentFrequency (b), to);

    // A silent voice always jumps, glide or not.
    SynthVoice idle;
    setUp (idle, GetParam(), 0);
    idle.startNote (69, 1.0f, true);
    EXPECT_FLOAT_EQ (EngineTestAccess::getCurrentFrequency (idle), to);
}

// 4000 Hz exercises the slow-rate path and 48000 Hz the normal one.
INSTANTIATE_TEST_SUITE_P (Rates, SynthVoiceRamps, ::testing::Values (4000.0, 48000.0));

//==============================================================================
TEST (SynthVoiceEnvelope, AttackDecayAndReleaseTakeTheirTimes)
{
    constexpr double rate = 48000.0;

    struct Case
    {
        float decay;
        int expectedLength; // samples from the end of the attack until the level falls below 0.001
    };

    // Expected lengths are decay × 48000, e.g. 0.02 s → 960 samples.
    for (const auto c : { Case{ 0.02f, 960 }, Case{ 0.5f, 24000 }, Case{ 2.0f, 96000 } })
    {
        VoiceEnvelope envelope;
        envelope.setSampleRate (rate);
        envelope.setDecaySeconds (c.decay);
        envelope.start();

        // The attack is a linear rise of 384 samples (8 ms at 48 kHz), each level exactly i / 384.
        for (int i = 1; i <= 384; ++i)
            EXPECT_FLOAT_EQ (envelope.getNextLevel(), (float) i / 384.0f) << i;

        int length = 0;

        // The cap stops the loop if the envelope never goes idle.
        while (envelope.isActive() && length < 200000)
        {
            envelope.getNextLevel();
            ++length;
        }

        // 6.9 stands for ln 1000, so the decay ends about 0.1 % late.
        EXPECT_NEAR (length, c.expectedLength * 1.0011, c.expectedLength * 0.0005 + 2) << c.decay;
        // The envelope ends at exactly zero, not just below the threshold.
        EXPECT_EQ (envelope.getLevel(), 0.0f);
    }

    VoiceEnvelope envelope;
    envelope.setSampleRate (rate);
    envelope.setDecaySeconds (2.0f);
    envelope.start();

    // 1000 samples leave the envelope 616 samples into its decay.
    for (int i = 0; i < 1000; ++i)
        envelope.getNextLevel();

    const auto before = envelope.getLevel();
    envelope.release();

    // The release falls linearly from the level it starts at over 480 samples (10 ms); it stays
    // active through sample 479 and ends on the 480th.
    for (int i = 1; i < 480; ++i)
    {
        EXPECT_NEAR (envelope.getNextLevel(), before * (1.0f - (float) i / 480.0f), 1.0e-6f) << i;
        EXPECT_TRUE (envelope.isActive());
    }

    envelope.getNextLevel();
    EXPECT_FALSE (envelope.isActive());
}

TEST (SynthVoiceEnvelope, RetriggerRisesFromTheCurrentLevelWithoutAClick)
{
    // 12000 samples are 0.25 s; the asserts below require the decay to have brought the level to
    // between 0.1 and 0.5.
    constexpr int before = 12000;
    SynthVoice voice;
    setUp (voice, 48000.0, 0, 1.0f, 1.0f);
    juce::AudioBuffer<float> out (1, before + 400);
    out.clear();
    voice.startNote (60, 1.0f, false);
    voice.render (out, 0, before);
    const auto levelBefore = EngineTestAccess::getEnvelopeLevel (voice);
    ASSERT_GT (levelBefore, 0.1f);
    ASSERT_LT (levelBefore, 0.5f);

    // Retriggered while still sounding; the attack must start from the current level.
    voice.startNote (64, 1.0f, true);
    voice.render (out, before, 1);
    EXPECT_GT (EngineTestAccess::getEnvelopeLevel (voice), levelBefore);
    // 1 + 383 samples: the rise from the current level still takes the full 384-sample attack.
    voice.render (out, before + 1, 383);
    EXPECT_FLOAT_EQ (EngineTestAccess::getEnvelopeLevel (voice), 1.0f);
    voice.render (out, before + 384, 16);

    // A restart from silence would step by about the old level; the rising attack adds only a little.
    const auto* data = out.getReadPointer (0);
    // Largest sample-to-sample step over the 400 samples before the retrigger.
    const auto steadyStep = maxStep (data, before - 400, before);
    EXPECT_LT (maxStep (data, before - 1, before + 20), steadyStep * 2.0f);
    // This guard ensures a jump of the old level's size would exceed the limit checked above, so
    // that check can fail.
    EXPECT_LT (steadyStep * 2.0f, levelBefore * 0.85f * 0.25f);
}

//==============================================================================
TEST (SynthVoiceShape, ChangeCrossfadesOverTwoHundredFiftySixSamplesAndQueuesTheNext)
{
    SynthVoice voice;
    setUp (voice, 48000.0, 0);
    voice.startNote (57, 1.0f, false);
    render (voice, 1000);

    // queued −1 means no shape is waiting.
    const auto expectState = [&voice] (int from, int to, int remaining, int queued)
    {
        const auto state = EngineTestAccess::getShapeState (voice);
        EXPECT_EQ (state.from, from);
        EXPECT_EQ (state.to, to);
        EXPECT_EQ (state.crossfadeRemaining, remaining);
        EXPECT_EQ (state.queued, queued);
    };

    // A change starts a 256-sample crossfade from the current shape.
    voice.setParameters (1, 1.0f, 2.0f, 1.0f);
    expectState (0, 1, 256, -1);
    render (voice, 100);
    expectState (0, 1, 156, -1);

    // A change during a crossfade waits in the queue rather than restarting the fade.
    voice.setParameters (3, 1.0f, 2.0f, 1.0f);
    expectState (0, 1, 156, 3);
    voice.setParameters (1, 1.0f, 2.0f, 1.0f); // back to the shape being faded to: nothing waits
    expectState (0, 1, 156, -1);
    voice.setParameters (3, 1.0f, 2.0f, 1.0f);
    // After clamping, 0 differs from the fade target 1, so it is queued.
    voice.setParameters (-5, 1.0f, 2.0f, 1.0f); // clamped to 0
    expectState (0, 1, 156, 0);
    // A newer request replaces the queued one, so 3 replaces 0.
    voice.setParameters (9, 1.0f, 2.0f, 1.0f); // clamped to 3
    // When the fade ends the queued shape starts a new fade from 1, so shape 0 is never played.
    render (voice, 156);
    expectState (1, 3, 256, -1);
    render (voice, 256);
    // Once settled, from and to match and nothing remains.
    expectState (3, 3, 0, -1);
}

TEST (SynthVoiceShape, ResetLandsOnTheNewestShapeAskedFor)
{
    // An idle voice does not render, so shape changes made while it is silent wait; a reset must not leave it
    // on a shape that was passed through, or the next note would depend on that history.
    for (const bool detour : { false, true })
    {
        SynthVoice voice;
        setUp (voice, 48000.0, 1);

        // The detour via shape 0 leaves a queued or passed shape that reset must discard.
        if (detour)
            voice.setParameters (0, 1.0f, 2.0f, 1.0f);

        voice.setParameters (3, 1.0f, 2.0f, 1.0f);
        voice.reset();

        const auto state = EngineTestAccess::getShapeState (voice);
        EXPECT_EQ (state.from, 3) << detour;
        EXPECT_EQ (state.to, 3) << detour;
        EXPECT_EQ (state.crossfadeRemaining, 0) << detour;
        EXPECT_EQ (state.queued, -1) << detour;
    }
}

TEST (SynthVoiceShape, ChangeDoesNotClick)
{
    SynthVoice voice;
    setUp (voice, 48000.0, 0);
    voice.startNote (57, 1.0f, false);
    juce::AudioBuffer<float> out (1, 2000);
    out.clear();
    voice.render (out, 0, 1000);
    voice.setParameters (1, 1.0f, 2.0f, 1.0f); // sine to triangle; a jump would be far above a sample's step
    voice.render (out, 1000, 1000);

    const auto* data = out.getReadPointer (0);
    // The largest step during the 300 samples after the change may exceed the steady largest step
    // by at most 10 %.
    EXPECT_LT (maxStep (data, 1000, 1300), maxStep (data, 500, 1000) * 1.1f);
}

//==============================================================================
TEST (SynthVoiceOutput, PanGainsSplitTheChannelsAndTheVoiceAddsIntoTheBuffer)
{
    struct Case
    {
        int channels;
        bool panned;
        float expectedGain[3];
    };

    // A mono buffer ignores pan; with stereo the pan gains apply per channel, and a third channel
    // gets 0.5 when panned.
    const Case cases[] = {
        { 1, false, { 1.0f } },
        { 1, true, { 1.0f } },
        { 2, false, { 1.0f, 1.0f } },
        { 2, true, { 0.25f, 0.75f } },
        { 3, true, { 0.25f, 0.75f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SynthVoice reference, voice;

        for (auto* v : { &reference, &voice })
        {
            setUp (*v, 48000.0, 2);
            v->startNote (50, 1.0f, false);
        }

        if (c.panned)
            voice.setPan (0.25f, 0.75f);

        // The reference renders mono without pan, giving the unscaled signal each channel is
        // compared with.
        const auto expected = render (reference, 3000);
        juce::AudioBuffer<float> out (c.channels, 3000);

        // Prefilling with 0.125 shows that the voice adds to the buffer rather than overwriting
        // it.
        for (int ch = 0; ch < c.channels; ++ch)
            juce::FloatVectorOperations::fill (out.getWritePointer (ch), 0.125f, 3000);

        voice.render (out, 0, 3000);

        // Compared after the pan ramp of 20 ms.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 1000; i < 3000; ++i)
                ASSERT_NEAR (out.getSample (ch, i), 0.125f + c.expectedGain[ch] * expected.getSample (0, i), 1.0e-6f)
                    << c.channels << " channels, channel " << ch << ", sample " << i;
    }
}

TEST (SynthVoiceOutput, SilentVoiceAddsNothingAndRangesOutsideTheBufferAreCut)
{
    SynthVoice voice;
    setUp (voice, 48000.0, 2);
    juce::AudioBuffer<float> out (2, 256);
    out.clear();
    // A voice with no note writes nothing.
    voice.render (out, 0, 256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    voice.startNote (60, 1.0f, false);
    // Of these four calls only samples 0–49 and 200–255 are in range: the start before 0 is cut,
    // the tail past 256 is cut, and both a start past the end and a zero count write nothing.
    voice.render (out, -100, 150);
    voice.render (out, 200, 1000);
    voice.render (out, 300, 10);
    voice.render (out, 10, 0);
    // Samples 50–199 were never in any rendered range, so they stay zero.
    EXPECT_EQ (out.getMagnitude (50, 150), 0.0f);
    EXPECT_GT (out.getMagnitude (0, 50), 0.0f);
    EXPECT_GT (out.getMagnitude (200, 56), 0.0f);
}

TEST (SynthVoiceOutput, NonFiniteSettingsKeepTheOldOnesOrFallBack)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    SynthVoice reference, voice;

    for (auto* v : { &reference, &voice })
        setUp (*v, 48000.0, 2, 0.5f, 1.0f, 0.7f);

    // Both calls pass non-finite values for every setting but the shape, so the values from setUp
    // must stay.
    voice.setParameters (2, nan, inf, nan);
    voice.setParameters (2, -inf, nan, inf);

    reference.setParameters (2, 0.5f, 1.0f, 0.7f);
    reference.startNote (60, 1.0f, false);
    reference.setPan (1.0f, 1.0f);
    reference.setDetune (0.0f);

    // Non-finite velocity, pan and detune must act as the reference's 1, (1, 1) and 0; the exact
    // comparison below allows no difference at all.
    voice.startNote (60, nan, false);
    voice.setPan (nan, inf);
    voice.setDetune (nan);

    const auto expected = render (reference, 4000, 2);
    const auto out = render (voice, 4000, 2);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
}

//==============================================================================
TEST (VoiceFilterResponse, MinusThreeDecibelsAtTheSetCutoff)
{
    constexpr double rate = 48000.0;

    // 19200 samples are 0.4 s; the peak is read from the second half, after the filter has
    // settled.
    const auto gainAt = [] (VoiceFilter& filter, double frequency)
    {
        double peak = 0.0;

        for (int i = 0; i < 19200; ++i)
        {
            const auto y =
                filter.processSample ((float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

            if (i >= 9600)
                peak = juce::jmax (peak, std::abs ((double) y));
        }

        return juce::Decibels::gainToDecibels (peak);
    };

    for (const auto cutoff : { 250.0f, 1000.0f, 4000.0f, 10000.0f })
    {
        VoiceFilter filter;
        filter.prepare (rate);
        filter.setEnvelopeTime (1.0f);
        // The parameter maps logarithmically from 180 Hz at 0 to the top cutoff at 1, so ln(f /
        // 180) / ln(top / 180) inverts it.
        filter.setCutoffParameter (std::log (cutoff / 180.0f) /
                                   std::log (EngineTestAccess::getTopCutoff (filter) / 180.0f));
        // Skips the smoothing, so the coefficients match the target at once.
        filter.snapToTarget();
        ASSERT_NEAR (EngineTestAccess::getCoefficientCutoff (filter), cutoff, cutoff * 1.0e-4f);

        EXPECT_NEAR (gainAt (filter, cutoff), -3.01, 0.05) << cutoff;
        EXPECT_NEAR (gainAt (filter, cutoff * 0.25), 0.0, 0.05) << cutoff;
        // Twice the cutoff is capped at 0.45 of the rate (21.6 kHz here) and must be cut by more
        // than 6 dB.
        EXPECT_LT (gainAt (filter, juce::jmin (cutoff * 2.0, rate * 0.45)), -6.0) << cutoff;
    }
}

TEST (VoiceFilterResponse, EnvelopeOpensToFourTimesTheCutoffAndFallsBack)
{
    VoiceFilter filter;
    filter.prepare (48000.0);
    filter.setEnvelopeTime (1.0f); // falls by 60 dB in 0.3 s
    filter.setCutoffParameter (std::log (1000.0f / 180.0f) /
                               std::log (EngineTestAccess::getTopCutoff (filter) / 180.0f));
    filter.snapToTarget();
    filter.startEnvelope();

    const auto run = [&filter] (int samples)
    {
        for (int i = 0; i < samples; ++i)
            filter.processSample (0.0f);
    };

    // (3 × envelope + 1) × cutoff, the envelope falling by 60 dB in 0.3 s; the 2 ms smoothing lags a little.
    const auto expectedAt = [] (double seconds)
    { return (3.0 * std::pow (10.0, -3.0 * seconds / 0.3) + 1.0) * 1000.0; };

    // 960 samples are 0.02 s, where smoothing lag is largest relative to the change, hence the 5 %
    // margin.
    run (960);
    EXPECT_NEAR (EngineTestAccess::getCoefficientCutoff (filter), expectedAt (0.02), expectedAt (0.02) * 0.05);
    // 960 + 6240 = 7200 samples, i.e. 0.15 s.
    run (6240);
    EXPECT_NEAR (EngineTestAccess::getCoefficientCutoff (filter), expectedAt (0.15), expectedAt (0.15) * 0.02);

    // At 1 s the envelope is down by 200 dB, so the cutoff is back at its setting.
    run (48000 - 7200);
    EXPECT_NEAR (EngineTestAccess::getCoefficientCutoff (filter), 1000.0f, 0.5f);
}

TEST (VoiceFilterResponse, CutoffIsClampedAndANonFiniteInputResetsTheFilter)
{
    VoiceFilter filter;
    filter.prepare (8000.0);
    // The top cutoff is 0.45 of the rate (3600 Hz at 8 kHz), but at 96 kHz it is capped at 12 kHz.
    EXPECT_FLOAT_EQ (EngineTestAccess::getTopCutoff (filter), 3600.0f);
    filter.prepare (96000.0);
    EXPECT_FLOAT_EQ (EngineTestAccess::getTopCutoff (filter), 12000.0f);

    // A negative parameter clamps to the 180 Hz floor.
    filter.setCutoffParameter (-3.0f);
    filter.snapToTarget();
    EXPECT_FLOAT_EQ (EngineTestAccess::getCoefficientCutoff (filter), 180.0f);

    filter.setCutoffParameter (0.5f);
    filter.snapToTarget();
    // The copy captures a filter that has processed no samples.
    VoiceFilter fresh = filter;

    for (int i = 0; i < 100; ++i)
        filter.processSample (0.9f);

    // A NaN input yields 0 and clears the filter's state.
    EXPECT_EQ (filter.processSample (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // After the reset it behaves as a filter that never saw a sample (its cutoff setting forgotten too).
    fresh.reset();

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (filter.processSample (0.5f), fresh.processSample (0.5f)) << i;
}
