/*
 * A single synth voice built from three parts run per sample. VoiceEnvelope gives a linear attack
 * from the current level, an exponential decay and a linear release. VoiceFilter filters the
 * signal with a smoothed cutoff that a decaying envelope raises, up to four times the target at
 * full envelope. SynthVoice reads band-limited wavetables chosen by frequency, crossfades between
 * shapes, applies level, velocity and an optional per-sample gain, then pans into the buffer.
 * prepare sets the rate for all three parts; until it is called, the members' starting rates
 * apply.
 */
#include "Processor/Engine/SynthVoice.h"

#include "Processor/Engine/CutoffScale.h"

#include <cmath>

namespace
{
// Sample rates are held within 8 kHz to 768 kHz for sound generation.
constexpr double minimumRate = 8000.0;
constexpr double maximumRate = 768000.0;

double limitRate (double rate) noexcept
{
    return rate < minimumRate ? minimumRate : juce::jmin (rate, maximumRate);
}

// Ramp length in samples. For example, 0.02 s at 48 kHz gives 960 steps.
int rampSteps (double seconds, double rate) noexcept
{
    return (int) std::floor (seconds * juce::jlimit (0.0, 1.0e8, rate));
}

// Jumps straight to the value, with no ramp.
void snap (LinearSmoother& smoother, float value) noexcept
{
    smoother.setCurrentAndTargetValue (value);
}
}

//==============================================================================
void VoiceEnvelope::setSampleRate (double rate) noexcept
{
    // Attack and release progress is kept as a fraction, so a rate change resumes at the same
    // proportion. Example: 192 of 384 attack samples at 48 kHz becomes 384 of 768 at 96 kHz.
    const auto fraction = [] (int position, int length)
    { return length > 0 ? (float) position / (float) length : 0.0f; };
    const auto attackFraction = fraction (attackPosition, attackLength);
    const auto releaseFraction = fraction (releasePosition, releaseLength);

    sampleRate = limitRate (rate);
    // Attack is 8 ms and release 10 ms, each at least one sample long so the divisions in
    // getNextLevel are defined.
    attackLength = juce::jmax (1, (int) std::round (0.008 * sampleRate));
    releaseLength = juce::jmax (1, (int) std::round (0.010 * sampleRate));
    attackPosition = juce::jlimit (0, attackLength, (int) std::round ((float) attackLength * attackFraction));
    releasePosition = juce::jlimit (0, releaseLength, (int) std::round ((float) releaseLength * releaseFraction));
    decayCoefficient = (float) std::exp (-6.9 / (decaySeconds * sampleRate));
    coefficientValid = true;

    if (! active)
        level = 0.0f;
}

void VoiceEnvelope::setDecaySeconds (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    const auto d = juce::jlimit (0.02f, 2.0f, seconds);

    // coefficientValid being false forces the first computation even when d equals the stored
    // time. Example: d = 0.5 s at 48 kHz gives exp(-6.9 / 24000), about 0.99971 per sample.
    if (! coefficientValid || d != decaySeconds)
    {
        decaySeconds = d;
        // 6.9 is about ln 1000: the level reaches 0.001 after d seconds.
        decayCoefficient = (float) std::exp (-6.9 / (d * sampleRate));
        coefficientValid = true;
    }
}

void VoiceEnvelope::start() noexcept
{
    // The attack starts from the current level, so a retrigger rises from where the sound is.
    attackStartLevel = level;
    attackPosition = 0;
    releasing = false;
    active = true;
}

void VoiceEnvelope::release() noexcept
{
    // Releasing a silent envelope does nothing, so it cannot start a release from level 0.
    if (! active)
        return;

    releaseStartLevel = level;
    releasePosition = 0;
    releasing = true;
}

void VoiceEnvelope::reset() noexcept
{
    level = attackStartLevel = 0.0f;
    attackPosition = releasePosition = 0;
    releasing = active = false;
}

float VoiceEnvelope::getNextLevel() noexcept
{
    // Example release at 48 kHz: 480 samples, with the level at half of releaseStartLevel after
    // 240.
    if (releasing)
    {
        ++releasePosition;
        level = (1.0f - juce::jmin (1.0f, (float) releasePosition / (float) releaseLength)) * releaseStartLevel;

        if (releasePosition >= releaseLength)
        {
            releasing = active = false;
            level = 0.0f;
        }
    }
    else if (attackPosition < attackLength)
    {
        ++attackPosition;
        // Example: from a start level of 0.4, halfway through the attack the level is 0.7.
        level = (float) attackPosition / (float) attackLength * (1.0f - attackStartLevel) + attackStartLevel;
    }
    else
    {
        level *= decayCoefficient;

        // The decay ends the note once the level falls below 0.001, which makes the voice
        // inactive.
        if (level < 0.001f)
        {
            active = false;
            level = 0.0f;
        }
    }

    return level;
}

//==============================================================================
VoiceFilter::VoiceFilter() noexcept
{
    // Runs on the member's starting sample rate until prepare gives the host's rate.
    cutoff.reset (rampSteps (0.02, sampleRate));
    snap (cutoff, 2000.0f);
    updateEnvelopeCoefficient();
    // A one-pole smoother with a 2 ms time constant. At 48 kHz the coefficient is 1 - exp(-1/96),
    // about 0.0104.
    smoothingCoefficient = 1.0f - std::exp ((float) (-1.0 / (sampleRate * 0.002)));
    computeCoefficients();
}

float VoiceFilter::topCutoffFor (double rate) noexcept
{
    // 0.45 × rate, capped at CutoffScale::highestHz and raised to at least lowestHz.
    return juce::jmax (juce::jmin (0.45f * (float) rate, CutoffScale::highestHz), CutoffScale::lowestHz);
}

float VoiceFilter::clampCutoff (float value) const noexcept
{
    return value < CutoffScale::lowestHz ? CutoffScale::lowestHz : juce::jmin (topCutoff, value);
}

float VoiceFilter::cutoffForParameter (float parameter) const noexcept
{
    return CutoffScale::frequencyAt (parameter, topCutoff);
}

// The current cutoff is kept, clamped to the new top. The target is rebuilt from the last
// parameter, since the parameter-to-frequency mapping depends on topCutoff; if there is none, the
// old target is clamped.
void VoiceFilter::prepare (double rate) noexcept
{
    sampleRate = rate;
    topCutoff = topCutoffFor (rate);
    const auto current = clampCutoff (cutoff.getCurrentValue());
    // A negative lastCutoffParameter means none was set since the last reset.
    const auto target =
        lastCutoffParameter >= 0.0f ? cutoffForParameter (lastCutoffParameter) : clampCutoff (cutoff.getTargetValue());

    cutoff.reset (rampSteps (0.02, sampleRate));
    snap (cutoff, current);
    cutoff.setTargetValue (target);
    updateEnvelopeCoefficient();
    smoothingCoefficient = 1.0f - std::exp ((float) (-1.0 / (sampleRate * 0.002)));
    // A running envelope keeps its smoothed cutoff; otherwise the filter starts from the ramp's
    // current value.
    setFixedCutoff (envelopeLevel > 0.0f ? clampCutoff (smoothedCutoff) : current);
}

void VoiceFilter::reset() noexcept
{
    snap (cutoff, cutoff.getTargetValue());
    s1 = s2 = 0.0f;
    // Forgetting the parameter makes the next setCutoffParameter retarget even with the same
    // value.
    lastCutoffParameter = -1.0f;
    envelopeLevel = 0.0f;
    setFixedCutoff (clampCutoff (cutoff.getTargetValue()));
}

void VoiceFilter::setCutoffParameter (float parameter) noexcept
{
    if (! std::isfinite (parameter))
        return;

    const auto c = juce::jlimit (0.0f, 1.0f, parameter);

    // An unchanged parameter leaves the running ramp alone.
    if (c != lastCutoffParameter)
    {
        lastCutoffParameter = c;
        cutoff.setTargetValue (cutoffForParameter (c));
    }
}

void VoiceFilter::setEnvelopeTime (float decaySeconds) noexcept
{
    if (! std::isfinite (decaySeconds))
        return;

    const auto t = juce::jlimit (0.0f, 30.0f, decaySeconds);

    if (t != envelopeTime)
    {
        envelopeTime = t;
        updateEnvelopeCoefficient();
    }
}

void VoiceFilter::updateEnvelopeCoefficient() noexcept
{
    const auto a = envelopeTime * 0.3f;
    // The coefficient divides the envelope by 1000 after 0.3 × decay seconds. For a decay of 1 s,
    // that is 0.3 s. Times under 0.1 ms give 0, and the envelope ends on the next sample.
    envelopeCoefficient = (a > 1.0e-4f && sampleRate > 0.0) ? std::exp ((float) (-6.9077554 / (sampleRate * a))) : 0.0f;
}

void VoiceFilter::snapToTarget() noexcept
{
    snap (cutoff, cutoff.getTargetValue());
    // The envelope's boost, 1 + 3 × envelopeLevel, is applied at once rather than through
    // smoothing.
    setFixedCutoff (clampCutoff ((envelopeLevel * 3.0f + 1.0f) * cutoff.getTargetValue()));
}

void VoiceFilter::setFixedCutoff (float fc) noexcept
{
    // The smoothed and coefficient cutoffs are set together and the coefficients recomputed at
    // once, so no catch-up follows.
    smoothedCutoff = coefficientCutoff = fc;
    recalcCounter = 0;
    computeCoefficients();
}

void VoiceFilter::computeCoefficients() noexcept
{
    // Example: 2 kHz at 48 kHz gives g = tan(0.1309), about 0.1317.
    g = (float) std::tan (juce::MathConstants<double>::pi * coefficientCutoff / sampleRate);
    h = 1.0f / (g * g + (g * damping + 1.0f));
}

float VoiceFilter::processSample (float x) noexcept
{
    // A non-finite input clears the filter state and outputs silence, so the state is not left
    // holding it.
    if (! std::isfinite (x))
    {
        reset();
        return 0.0f;
    }

    const auto c = cutoff.getNextValue();

    if (envelopeLevel > 0.0f)
    {
        envelopeLevel *= envelopeCoefficient;

        if (envelopeLevel < 1.0e-4f)
            envelopeLevel = 0.0f;
    }

    // At envelopeLevel 1 the cutoff is four times the ramp value, then clamped to the filter's
    // range.
    const auto fc = clampCutoff ((envelopeLevel * 3.0f + 1.0f) * c);
    smoothedCutoff = smoothedCutoff + (fc - smoothedCutoff) * smoothingCoefficient;

    // Settling exactly on the target stops the smoother and the coefficient updates.
    if (std::abs (fc - smoothedCutoff) < 0.001f)
        smoothedCutoff = fc;

    if (! std::isfinite (smoothedCutoff))
    {
        reset();
        return 0.0f;
    }

    // The tangent is the costly part, so the coefficients follow the cutoff every 16 samples at most.
    if (smoothedCutoff != coefficientCutoff && ++recalcCounter >= 16)
    {
        recalcCounter = 0;
        coefficientCutoff = smoothedCutoff;
        computeCoefficients();
    }

    const auto low = step (x, g, h, s1, s2);

    // A non-finite output resets the filter as well, so the next samples start from zero state.
    if (! std::isfinite (low))
    {
        reset();
        return 0.0f;
    }

    return low;
}

//==============================================================================
SynthVoice::SynthVoice() noexcept
    : tables (&Wavetables::get())
{
    snap (level, 0.8f);
    snap (frequency, defaultFrequency);
    snap (velocity, 1.0f);
    snap (panLeft, 1.0f);
    snap (panRight, 1.0f);
    updateLevelLimits();
    setRampLengths (sampleRate);
}

void SynthVoice::updateLevelLimits() noexcept
{
    frequencyLimit = 0.45f * (float) sampleRate;

    for (size_t j = 0; j < levelLimit.size(); ++j)
        levelLimit[j] = frequencyLimit * (float) (1 << j) / (float) Wavetables::maxHarmonics;

    // -1 makes the next phase step choose the level afresh.
    tableLevel = -1;
}

void SynthVoice::setRampLengths (double rate) noexcept
{
    // Level and pan ramps take 20 ms, glide 10 ms, and velocity changes 4 ms.
    level.reset (rampSteps (0.02, rate));
    panLeft.reset (rampSteps (0.02, rate));
    panRight.reset (rampSteps (0.02, rate));
    frequency.reset (rampSteps (0.01, rate));
    velocity.reset (rampSteps (0.004, rate));
}

void SynthVoice::prepare (double rate) noexcept
{
    // A non-finite rate falls back to 44.1 kHz before limiting.
    if (! std::isfinite (rate))
        rate = 44100.0;

    sampleRate = limitRate (rate);
    updateLevelLimits();
    envelope.setSampleRate (rate);
    filter.prepare (sampleRate);
    // Ramps count samples of the host's own rate, even where the sound generation limits it.
    setRampLengths (rate);
}

void SynthVoice::reset() noexcept
{
    phase = 0.0f;
    crossfadeRemaining = 0;

    // A shape still waiting behind a crossfade is the newest one asked for; the reset voice takes it at once.
    if (queuedShape >= 0)
        shape = queuedShape;

    // With shapeFrom equal to shape, no crossfade is pending.
    shapeFrom = shape;
    queuedShape = -1;
    tableLevel = -1;
    envelope.reset();
    filter.reset();
    // Level jumps to its target, so a reset voice does not finish an old ramp.
    snap (level, level.getTargetValue());
    snap (frequency, defaultFrequency);
    snap (velocity, 1.0f);
    detuneRatio = 1.0f;
    panActive = false;
    snap (panLeft, 1.0f);
    snap (panRight, 1.0f);
}

void SynthVoice::setParameters (int oscillator, float cutoff, float decaySeconds, float newLevel) noexcept
{
    const auto s = juce::jlimit (0, Wavetables::numShapes - 1, oscillator);

    // A voice at rest takes a new shape at once: there is nothing to fade, and a note it starts later must not
    // morph out of the shape of a sound left long ago. A change during a crossfade waits for it to end, so the
    // waveform of a sounding voice never jumps.
    if (! isActive())
    {
        shapeFrom = shape = s;
        crossfadeRemaining = 0;
        queuedShape = -1;
    }
    else if (crossfadeRemaining > 0)
    {
        // During a fade, asking for the shape being faded to clears the queue; any other shape
        // waits its turn.
        queuedShape = s == shape ? -1 : s;
    }
    else if (s != shape)
    {
        shapeFrom = shape;
        shape = s;
        // A shape change on a sounding voice fades over crossfadeLength samples.
        crossfadeRemaining = crossfadeLength;
    }

    envelope.setDecaySeconds (decaySeconds);
    filter.setEnvelopeTime (decaySeconds);
    filter.setCutoffParameter (cutoff);

    // A silent voice's cutoff jumps to the new target, so its next note starts without a sweep.
    if (! isActive())
        filter.snapToTarget();

    if (std::isfinite (newLevel))
    {
        const auto l = juce::jlimit (0.0f, 1.0f, newLevel);

        if (isActive())
            level.setTargetValue (l);
        else
            snap (level, l);
    }
}

void SynthVoice::startNote (int midiNote, float newVelocity, bool glide) noexcept
{
    const auto n = juce::jlimit (0, 127, midiNote);
    // 440 × 2^((n − 69) / 12); note 57 gives 220 Hz.
    const auto f = (float) (440.0 * std::pow (2.0, (n - 69) / 12.0));
    const auto v = std::isfinite (newVelocity) ? juce::jlimit (0.0f, 1.0f, newVelocity) : 1.0f;

    if (isActive())
    {
        // With glide the pitch ramps over 10 ms; without it, the pitch jumps.
        if (glide)
            frequency.setTargetValue (f);
        else
            snap (frequency, f);

        velocity.setTargetValue (v);
    }
    else
    {
        snap (frequency, f);
        snap (velocity, v);
    }

    // The phase runs on and the attack starts from the current level, so a retrigger does not click.
    envelope.start();
    filter.startEnvelope();
}

void SynthVoice::release() noexcept
{
    envelope.release();
}

void SynthVoice::setPan (float left, float right) noexcept
{
    // Non-finite gains fall back to 1.
    const auto gainOf = [] (float value) { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 1.0f; };
    panLeft.setTargetValue (gainOf (left));
    panRight.setTargetValue (gainOf (right));
    panActive = true;
}

void SynthVoice::setDetune (float cents) noexcept
{
    const auto c = std::isfinite (cents) ? juce::jlimit (-12.0f, 12.0f, cents) : 0.0f;
    // The detune is limited to ±12 cents; 12 cents gives 2^0.01, about 1.00696.
    detuneRatio = std::pow (2.0f, c / 1200.0f);
}

//==============================================================================
#if JUCE_GCC || JUCE_CLANG
// Everything per sample is inlined into the loop, so the state of the copy below can live in registers.
[[gnu::flatten]]
#endif
void SynthVoice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const float* gain) noexcept
{
    if (numSamples <= 0)
        return;

    buffer.setNotClear();
    const auto begin = juce::jmax (startSample, 0);
    // 64-bit arithmetic keeps startSample + numSamples from overflowing before it is clipped to
    // the buffer.
    const auto end = (int) juce::jmin ((juce::int64) startSample + numSamples, (juce::int64) buffer.getNumSamples());
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();

    // The voice runs on a local copy and renders short runs into a local array before they are mixed, so no
    // write to the output can alias its state and the state stays in registers.
    auto voice = *this;
    // While the frequency holds still, its phase step and table level are the same for every sample.
    double steadyStep = -1.0;
    constexpr int runLength = 32;
    std::array<float, runLength> run;

    for (int runStart = begin; runStart < end; runStart += runLength)
    {
        const auto count = juce::jmin (runLength, end - runStart);

        for (int j = 0; j < count; ++j)
        {
            // A silent voice still advances its level, velocity and pan ramps.
            auto y = 0.0f;

            if (voice.isActive())
            {
                double step;

                // While gliding, every sample needs its own step. Otherwise the step, and the
                // table level chosen with it, is computed once per render.
                if (voice.frequency.isSmoothing())
                    step = voice.nextPhaseStep();
                else
                    step = steadyStep >= 0.0 ? steadyStep : (steadyStep = voice.nextPhaseStep());

                y = voice.renderActiveSample (step);
            }

            run[(size_t) j] = y;
        }

        // The gain array is indexed from startSample, so each run offsets into it.
        voice.applyGains (run.data(), count, gain != nullptr ? gain + (runStart - startSample) : nullptr);
        voice.mixRun (channels, numChannels, runStart, run.data(), count);
    }

    *this = voice;
}

double SynthVoice::nextPhaseStep() noexcept
{
    // A non-finite frequency gives a step of 0, and any frequency is capped at frequencyLimit.
    const auto f = frequency.getNextValue() * detuneRatio;
    const auto increment = std::isfinite (f) ? juce::jmin (std::abs (f), frequencyLimit) : 0.0f;

    // The level is chosen again only when the frequency leaves the band of the current level,
    // above its limit or at or below the limit of the level beneath.
    if (tableLevel < 0 || increment > levelLimit[(size_t) tableLevel] ||
        (tableLevel > 0 && increment <= levelLimit[(size_t) tableLevel - 1]))
        tableLevel = chooseTableLevel (increment);

    // The step is at most 0.45 cycles per sample, because frequencyLimit is 0.45 × sampleRate.
    return increment / sampleRate;
}

float SynthVoice::renderActiveSample (double phaseStep) noexcept
{
    const auto envelopeLevel = envelope.getNextLevel();

    // The step is below 0.45, so subtracting the floor is subtracting 1 at most.
    phase = (float) (phase + phaseStep);

    if (phase >= 1.0f)
        phase -= 1.0f;

    auto w = readWavetable (shapeFrom, tableLevel, phase);

    if (crossfadeRemaining > 0)
    {
        --crossfadeRemaining;
        const auto b = readWavetable (shape, tableLevel, phase);
        // The weight of the new shape rises by 1 / crossfadeLength per sample, reaching 1 on the
        // fade's last sample.
        w = w + (b - w) * (1.0f - (float) crossfadeRemaining / (float) crossfadeLength);

        if (crossfadeRemaining == 0)
        {
            shapeFrom = shape;

            // A queued shape starts a new fade as soon as this one ends.
            if (queuedShape >= 0 && queuedShape != shape)
            {
                shape = queuedShape;
                crossfadeRemaining = crossfadeLength;
            }

            queuedShape = -1;
        }
    }

    return filter.processSample (envelopeLevel * w);
}

int SynthVoice::chooseTableLevel (float frequencyHz) const noexcept
{
    // The richest table whose highest harmonic stays at or below 0.45 × the sample rate.
    const auto g = juce::jmax (1.0f, juce::jmin (frequencyHz, frequencyLimit));
    // Levels are scanned upward until one admits the frequency, taking at least 1 Hz. The last
    // level is used when none does.
    int chosen = 0;

    while (chosen < Wavetables::numLevels - 1 && g > levelLimit[(size_t) chosen])
        ++chosen;

    return chosen;
}

float SynthVoice::readWavetable (int shapeIndex, int levelIndex, float phaseValue) const noexcept
{
    const auto& table = tables->getTable (juce::jlimit (0, Wavetables::numShapes - 1, shapeIndex),
                                          juce::jlimit (0, Wavetables::numLevels - 1, levelIndex));
    // Linear interpolation between neighbouring samples. The mask needs tableSize to be a power of
    // two, and it wraps the last index back to 0.
    const auto x = phaseValue * (float) Wavetables::tableSize;
    const auto i = (int) x;
    constexpr int mask = Wavetables::tableSize - 1;
    const auto a = table[(size_t) (i & mask)];
    const auto b = table[(size_t) ((i + 1) & mask)];
    return a + (b - a) * (x - (float) i);
}

void SynthVoice::applyGains (float* samples, int count, const float* gain) noexcept
{
    // Steady level and velocity: the common case, in a loop the compiler can vectorise.
    if (gain != nullptr && ! level.isSmoothing() && ! velocity.isSmoothing())
    {
        // Neither ramp is moving, so their targets stand in for every sample of the run.
        const auto levelGain = level.getTargetValue(), velocityGain = velocity.getTargetValue();

        for (int j = 0; j < count; ++j)
            samples[j] = velocityGain * (samples[j] * gain[j] * levelGain);

        return;
    }

    for (int j = 0; j < count; ++j)
    {
        // Without a gain array, the general loop runs even when level and velocity are steady.
        auto y = gain != nullptr ? samples[j] * gain[j] : samples[j];
        y *= level.getNextValue();
        samples[j] = velocity.getNextValue() * y;
    }
}

void SynthVoice::mixRun (float* const* channels, int numChannels, int start, const float* samples, int count) noexcept
{
    // Steady pan gains on two channels: the common case, in a loop the compiler can vectorise.
    if (panActive && numChannels == 2 && ! panLeft.isSmoothing() && ! panRight.isSmoothing())
    {
        const auto left = panLeft.getTargetValue(), right = panRight.getTargetValue();
        auto* outLeft = channels[0] + start;
        auto* outRight = channels[1] + start;

        for (int j = 0; j < count; ++j)
        {
            outLeft[j] += left * samples[j];
            outRight[j] += right * samples[j];
        }

        return;
    }

    // The per-sample path advances the pan ramps one step per sample.
    for (int j = 0; j < count; ++j)
        mixInto (channels, numChannels, start + j, samples[j]);
}

void SynthVoice::mixInto (float* const* channels, int numChannels, int index, float sample) noexcept
{
    // With no channels, nothing is written and the pan ramps do not advance.
    if (numChannels < 1)
        return;

    const auto left = panLeft.getNextValue();
    const auto right = panRight.getNextValue();

    // An unpanned voice adds the same sample to every channel.
    if (! panActive)
    {
        for (int c = 0; c < numChannels; ++c)
            channels[c][index] += sample;
    }
    else if (numChannels == 1)
    {
        // A mono output ignores both pan gains.
        channels[0][index] += sample;
    }
    else
    {
        channels[0][index] += left * sample;
        channels[1][index] += right * sample;

        // Channels beyond two get the mean of the left and right gains.
        for (int c = 2; c < numChannels; ++c)
            channels[c][index] += (right + left) * 0.5f * sample;
    }
}
