/*
 * Tests the stages the audio block applies to its output: a DC blocker, a limiter and a peak
 * meter. The blocker is checked for its one-pole coefficient at several rates, for removing DC
 * while passing a 100 Hz tone, and for how a NaN resets one channel. The limiter is compared
 * sample by sample with a reference model of its gain rule, and the peak meter is checked on fixed
 * buffers and at the end of the full chain after a note dies away.
 */
#include "Processor/Engine/OutputStage.h"
#include "Processor/Engine/SynthVoiceBank.h"

#include "EngineTestAccess.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr float ceiling = 0.96605090f; // -0.3 dBFS
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

juce::AudioBuffer<float> filled (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

    return buffer;
}
}

TEST (DcBlockerFilter, RemovesDcAndPassesTheAudibleRange)
{
    DcBlocker blocker;
    blocker.prepare (48000.0);

    // One second of 0.5 DC must fall below 1e-3 by its last sample.
    auto dc = filled (2, 48000, 0.5f);
    blocker.process (dc, 2);
    EXPECT_LT (std::abs (dc.getSample (0, 47999)), 1.0e-3f);
    EXPECT_LT (std::abs (dc.getSample (1, 47999)), 1.0e-3f);

    juce::AudioBuffer<float> tone (1, 48000);

    for (int i = 0; i < 48000; ++i)
        tone.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 48000.0));

    // Over the second half-second a 100 Hz sine keeps its unit peak to within 1%, well above the
    // 10 Hz corner.
    blocker.process (tone, 1);
    EXPECT_NEAR (tone.getMagnitude (0, 24000, 24000), 1.0f, 0.01f);
}

TEST (DcBlockerFilter, CoefficientFollowsTheRateAndInvalidRatesFallBack)
{
    // The step response of y = R y1 + (x - x1) reads R off its second sample.
    const auto coefficientAt = [] (std::optional<double> rate)
    {
        DcBlocker blocker;

        if (rate)
            blocker.prepare (*rate);

        // For input 1, 1 the filter gives y0 = 1 and y1 = R·1 + (1 − 1) = R.
        auto step = filled (1, 2, 1.0f);
        blocker.process (step, 1);
        return step.getSample (0, 1);
    };

    // Unprepared, the coefficient is exp(−2π·10/44100) ≈ 0.998576, the same as at 44.1 kHz; rates
    // of 0 or NaN fall back to it.
    EXPECT_NEAR (coefficientAt (std::nullopt), 0.998576f, 1.0e-6f);
    EXPECT_EQ (coefficientAt (44100.0), coefficientAt (std::nullopt));
    EXPECT_EQ (coefficientAt (0.0), coefficientAt (std::nullopt));
    EXPECT_EQ (coefficientAt (notANumber), coefficientAt (std::nullopt));
    EXPECT_NEAR (coefficientAt (48000.0), (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / 48000.0),
                 1.0e-7f);
    // A huge rate still gives a coefficient below 1, not the 1.0 the formula rounds to in float.
    EXPECT_EQ (coefficientAt (1.0e12), 0.99999988f);
}

TEST (DcBlockerFilter, NanZeroesOnlyThatChannelsStateAndFurtherChannelsPass)
{
    DcBlocker blocker, fresh;
    blocker.prepare (48000.0);
    fresh.prepare (48000.0);

    auto buffer = filled (3, 200, 0.25f);
    buffer.setSample (0, 100, notANumber);
    // The NaN at sample 100 of channel 0 comes out as 0 and zeroes that channel's state, so
    // samples 101 onward match a fresh blocker fed the same 0.25.
    blocker.process (buffer, 3);

    auto after = filled (1, 99, 0.25f);
    fresh.process (after, 1);

    EXPECT_EQ (buffer.getSample (0, 100), 0.0f);

    for (int i = 0; i < 99; ++i)
        EXPECT_EQ (buffer.getSample (0, 101 + i), after.getSample (0, i)) << i;

    // Channel 1 decays undisturbed as 0.25·R^n, with R = 0.9986918 at 48 kHz; a third channel
    // comes out unchanged.
    EXPECT_NEAR (buffer.getSample (1, 199), 0.25f * std::pow (0.9986918f, 199.0f), 1.0e-4f);
    EXPECT_EQ (buffer.getSample (2, 150), 0.25f);

    blocker.process (buffer, 0);
}

//==============================================================================
TEST (OutputLimiterGain, FullScaleSquareLeavesAtTheCeilingAndTheGainRecoversInSixtyMilliseconds)
{
    constexpr double rate = 48000.0;
    OutputLimiter limiter;
    limiter.prepare (rate);
    EXPECT_FLOAT_EQ (EngineTestAccess::getCeiling (limiter), ceiling);

    // A ±1 square of 50-sample halves: the gain falls at once, so every output sample sits exactly
    // at the ceiling.
    juce::AudioBuffer<float> square (2, 4800);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            square.setSample (c, i, (i / 50) % 2 == 0 ? 1.0f : -1.0f);

    limiter.process (square);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            ASSERT_FLOAT_EQ (std::abs (square.getSample (c, i)), ceiling) << c << " " << i;

    // Below the ceiling the gain closes 1 - 1/e of its distance to 1 in 60 ms.
    auto quiet = filled (2, 2880, 0.5f);
    // 2880 samples are 60 ms at 48 kHz, so the gain should climb from the ceiling to 1 − (1 −
    // 0.966)/e, about 0.9875.
    limiter.process (quiet);
    EXPECT_NEAR (EngineTestAccess::getGain (limiter), 1.0f - (1.0f - ceiling) * std::exp (-1.0f), 1.0e-4f);
    EXPECT_NEAR (quiet.getSample (1, 2879), 0.5f * EngineTestAccess::getGain (limiter), 1.0e-6f);
}

TEST (OutputLimiterGain, NonFiniteSamplesBecomeZeroWithoutTouchingTheGain)
{
    OutputLimiter limiter, reference;

    for (auto* l : { &limiter, &reference })
    {
        // Both limiters first see 2.0, pulling their gain to about 0.483, so the test starts below
        // unity.
        l->prepare (44100.0);
        auto loud = filled (2, 10, 2.0f);
        l->process (loud);
    }

    auto buffer = filled (2, 100, 0.5f);
    auto expected = buffer;
    buffer.setSample (0, 10, notANumber);
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    expected.setSample (0, 10, 0.0f);
    expected.setSample (1, 20, 0.0f);

    // The NaN and infinity must act exactly like the zeros fed to the reference, in samples and in
    // the gain left afterwards.
    limiter.process (buffer);
    reference.process (expected);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << c << " " << i;

    EXPECT_EQ (EngineTestAccess::getGain (limiter), EngineTestAccess::getGain (reference));
}

TEST (OutputLimiterGain, OneGainForAllChannelsAndNothingAboveTheCeiling)
{
    OutputLimiter limiter;
    limiter.prepare (48000.0);
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (3, 8192);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 8192; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (c == 0 ? 4.0f : 0.5f));

    auto input = buffer;
    limiter.process (buffer);

    for (int c = 0; c < 3; ++c)
        EXPECT_LE (buffer.getMagnitude (c, 0, 8192), ceiling) << c;

    // The quiet channels are scaled by the loud channel's gain, so the image stays.
    for (int i = 0; i < 8192; ++i)
        if (std::abs (input.getSample (0, i)) > 1.0e-3f)
        {
            // Equal output-to-input ratios show one shared gain; near-zero inputs are skipped so
            // rounding does not dominate the ratio.
            ASSERT_NEAR (buffer.getSample (1, i) / input.getSample (1, i),
                         buffer.getSample (0, i) / input.getSample (0, i), 1.0e-4f)
                << i;
        }

    juce::AudioBuffer<float> empty;
    limiter.process (empty);
}

TEST (OutputLimiterGain, QuietRunsAndLoudBurstsGiveExactlyTheGainOfTheRuleSampleBySample)
{
    constexpr double rate = 48000.0;
    // Per-sample release step for a 60 ms time constant: 1 − exp(−1/2880), about 3.47e-4.
    const auto release = (float) (1.0 - std::exp (-1.0 / (rate * 0.06)));

    // The rule, one sample at a time, with the limiter's own ceiling.
    const auto limit = EngineTestAccess::getCeiling (OutputLimiter());
    float referenceGain = 1.0f;
    const auto limitByTheRule = [&] (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float peak = 0.0f;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                if (! std::isfinite (buffer.getSample (c, i)))
                    buffer.setSample (c, i, 0.0f);

                peak = juce::jmax (peak, std::abs (buffer.getSample (c, i)));
            }

            // The peak across channels sets the target: a peak of 2.0 gives 0.966/2 ≈ 0.483, a
            // peak at or below the ceiling gives 1.
            const auto target = peak > limit ? limit / peak : 1.0f;
            // The gain falls to a lower target at once and closes the fraction release of the gap
            // to a higher one each sample.
            referenceGain = referenceGain > target ? target : referenceGain + (target - referenceGain) * release;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, juce::jlimit (-limit, limit, buffer.getSample (c, i) * referenceGain));
        }
    };

    // Quiet stretches long enough for the gain to come to rest, loud bursts, a bad sample now and then, and blocks
    // of every length in one, two and three channels.
    juce::Random random (7);

    for (int numChannels = 1; numChannels <= 3; ++numChannels)
    {
        OutputLimiter limiter;
        limiter.prepare (rate);
        referenceGain = 1.0f;

        for (int block = 0; block < 400; ++block)
        {
            // Lengths of 1 to 70 or 1 to 4000 samples, equally likely, give both short blocks and
            // long quiet runs.
            const auto length = 1 + random.nextInt (random.nextBool() ? 70 : 4000);
            // About one block in 30 is a burst at 3.0; the rest, at 0.6, stay under the ceiling.
            const auto level = random.nextInt (30) == 0 ? 3.0f : 0.6f;
            juce::AudioBuffer<float> buffer (numChannels, length);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (
                        c, i, random.nextInt (5000) == 0 ? notANumber : (random.nextFloat() * 2.0f - 1.0f) * level);

            auto expected = buffer;
            limiter.process (buffer);
            limitByTheRule (expected);

            // Equality is exact: the limiter must match the model's floats bit for bit, and its
            // gain must match after every block.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i))
                        << numChannels << " channels, block " << block << ", channel " << c << ", sample " << i;

            ASSERT_EQ (EngineTestAccess::getGain (limiter), referenceGain) << block;
        }
    }
}

//==============================================================================
TEST (OutputPeakLevel, LargestMagnitudeClampedToOneAndSilenceAfterTheVoicesIsZero)
{
    auto buffer = filled (2, 16, 0.0f);
    // Silence measures 0; the NaN is passed over so −0.7 measures 0.7; 3.0 is clamped to 1.
    EXPECT_EQ (measurePeakLevel (buffer), 0.0f);
    buffer.setSample (1, 7, -0.7f);
    buffer.setSample (0, 3, notANumber);
    EXPECT_FLOAT_EQ (measurePeakLevel (buffer), 0.7f);
    buffer.setSample (0, 9, 3.0f);
    EXPECT_EQ (measurePeakLevel (buffer), 1.0f);

    // The whole output chain as the audio block runs it, until a short note has died away.
    const juce::ScopedNoDenormals noDenormals;
    SynthVoiceBank voices;
    DcBlocker dcBlocker;
    OutputLimiter limiter;

    voices.prepare (48000.0);
    dcBlocker.prepare (48000.0);
    limiter.prepare (48000.0);

    voices.setParameters (2, 1.0f, 0.02f, 1.0f);
    voices.noteOn (60, 36, 1.0f);
    juce::AudioBuffer<float> block (2, 512);
    float firstPeak = 0.0f, lastPeak = 1.0f;

    // 500 blocks of 512 samples are about 5.3 s at 48 kHz: the first block must be audible, and by
    // the end no voice may be active.
    for (int i = 0; i < 500; ++i)
    {
        block.clear();
        voices.render (block, 0, 512);
        dcBlocker.process (block, 2);
        limiter.process (block);
        lastPeak = measurePeakLevel (block);
        firstPeak = i == 0 ? lastPeak : firstPeak;
    }

    EXPECT_GT (firstPeak, 0.1f);
    EXPECT_EQ (voices.countActiveVoices(), 0);
    EXPECT_EQ (lastPeak, 0.0f);
}
