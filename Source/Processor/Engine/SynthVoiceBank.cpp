/*
 * Keeps eight voices, one per held root, and turns note events into voice starts and releases.
 * noteOn picks a slot through chooseSlot, stamps it with a rising age and starts its voice with
 * the shared settings. noteOff clears the root, so the slot counts as free while its voice plays
 * its release. Each render first recomputes the pan and detune spread of the held roots and the
 * mix-gain target, then pushes the settings into every voice and renders in chunks no longer than
 * the gain buffer.
 */
#include "Processor/Engine/SynthVoiceBank.h"

#include <cmath>

namespace
{
int mixGainRampSteps (double rate) noexcept
{
    // The mix gain ramps over 20 ms: at 44100 Hz, floor (0.02 × 44100) = 882 steps. The clamp
    // keeps a huge or negative rate out of the int conversion.
    return (int) std::floor (0.02 * juce::jlimit (0.0, 1.0e8, rate));
}
}

SynthVoiceBank::SynthVoiceBank() noexcept
{
    mixGain.reset (mixGainRampSteps (44100.0));
    mixGain.setCurrentAndTargetValue (1.0f);
}

void SynthVoiceBank::prepare (double sampleRate) noexcept
{
    ageCounter = 0;

    for (auto& slot : slots)
    {
        slot.voice.prepare (sampleRate);

        // A voice still sounding keeps its root, so the next note of that root glides on it.
        if (slot.voice.isActive())
        {
            // Restarting the counter above every kept age makes each later note newer than the
            // held ones.
            ageCounter = juce::jmax (ageCounter, slot.age);
        }
        else
        {
            slot.root = -1;
            slot.age = 0;
        }
    }

    mixGain.reset (mixGainRampSteps (std::isfinite (sampleRate) ? sampleRate : 44100.0));
}

void SynthVoiceBank::reset() noexcept
{
    for (auto& slot : slots)
    {
        // Settings first: the reset voice then takes them at once instead of gliding or crossfading to them.
        applySettings (slot.voice);
        slot.voice.reset();
        slot.root = -1;
        slot.age = 0;
    }

    ageCounter = 0;
    mixGain.setCurrentAndTargetValue (1.0f);
}

void SynthVoiceBank::setParameters (int oscillator, float cutoff, float decaySeconds, float level) noexcept
{
    settings.oscillator = oscillator;
    settings.cutoff = cutoff;
    settings.decay = decaySeconds;

    if (std::isfinite (level))
        settings.level = level < 0.0f ? 0.0f : juce::jmin (1.0f, level);
}

void SynthVoiceBank::applySettings (SynthVoice& voice) const noexcept
{
    voice.setParameters (settings.oscillator, settings.cutoff, settings.decay, settings.level);
}

SynthVoiceBank::Slot& SynthVoiceBank::chooseSlot (int root) noexcept
{
    // A repeated root takes its own slot again. Free slots come next, even if their voices are
    // still releasing, so a held note is stolen only when every slot holds a root.
    for (auto& slot : slots)
        if (slot.root == root)
            return slot;

    for (auto& slot : slots)
        if (slot.root < 0)
            return slot;

    // All taken: the oldest note is stolen.
    auto* oldest = &slots[0];

    // The comparison is strict, so among equal ages the lowest slot wins.
    for (auto& slot : slots)
        if (slot.age < oldest->age)
            oldest = &slot;

    return *oldest;
}

void SynthVoiceBank::noteOn (int root, int note, float velocity) noexcept
{
    // After the clamp the root is never negative, so it cannot match a free slot in chooseSlot.
    const auto r = juce::jlimit (0, 127, root);
    auto& slot = chooseSlot (r);
    const auto previous = slot.root;

    slot.root = r;
    slot.age = ++ageCounter;
    applySettings (slot.voice);
    // Only a root's own, still sounding voice glides; a free or stolen voice jumps to its pitch.
    slot.voice.startNote (note, velocity, previous == r);
}

void SynthVoiceBank::noteOff (int root) noexcept
{
    for (auto& slot : slots)
    {
        if (slot.root == root)
        {
            if (slot.voice.isActive())
                slot.voice.release();

            slot.root = -1;
            slot.age = 0;
            return;
        }
    }
}

int SynthVoiceBank::countActiveVoices() const noexcept
{
    int count = 0;

    for (const auto& slot : slots)
        if (slot.voice.isActive())
            ++count;

    return count;
}

void SynthVoiceBank::updateSpread() noexcept
{
    int lowest = 128, highest = -1;

    for (const auto& slot : slots)
    {
        if (slot.root >= 0)
        {
            lowest = juce::jmin (lowest, (int) slot.root);
            highest = juce::jmax (highest, (int) slot.root);
        }
    }

    if (highest < 0)
        return;

    // Roots less than an octave apart spread less than fully.
    const auto half = juce::jmax ((float) (highest - lowest) * 0.5f, 6.0f);
    const auto mid = (float) (highest + lowest) * 0.5f;

    for (auto& slot : slots)
    {
        if (slot.root < 0)
            continue;

        const auto x = juce::jlimit (-1.0f, 1.0f, ((float) slot.root - mid) / half);
        const auto angle = (x * 0.35f + 1.0f) * 0.785398185f;
        slot.voice.setPan (std::cos (angle), std::sin (angle));
        slot.voice.setDetune (x * 3.0f);
    }
}

void SynthVoiceBank::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    updateSpread();
    // Four sounding voices give a target of 1/√4 = 0.5. With none sounding the count is taken as
    // one, so the target is 1.
    mixGain.setTargetValue (1.0f / std::sqrt ((float) juce::jmax (countActiveVoices(), 1)));

    for (auto& slot : slots)
        applySettings (slot.voice);

    // 5000 samples render as chunks of 4096 and 904, each with its own run of gain values.
    for (int offset = 0; offset < numSamples; offset += maxChunkSize)
    {
        const auto chunk = juce::jmin (maxChunkSize, numSamples - offset);

        for (int i = 0; i < chunk; ++i)
            gainBuffer[(size_t) i] = mixGain.getNextValue();

        for (auto& slot : slots)
            if (slot.voice.isActive() || slot.root >= 0)
                slot.voice.render (buffer, startSample + offset, chunk, gainBuffer.data());
    }
}
