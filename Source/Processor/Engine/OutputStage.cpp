#include "Processor/Engine/OutputStage.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
// In a form the compiler turns into vector code: the magnitude of a non-finite value is not at most the largest
// float.
bool isFinite (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max();
}

// The largest magnitude among the samples and the peak so far, passing over NaNs. Eight maxima side by side, so no
// comparison waits for the one before it; the largest value is the same in any order.
float largestMagnitude (const float* data, int numSamples, float peak) noexcept
{
    constexpr int width = 8;
    std::array<float, width> peaks{};
    const auto larger = [] (float largest, float x) { return std::abs (x) > largest ? std::abs (x) : largest; };

    int i = 0;

    for (; i + width <= numSamples; i += width)
        for (int k = 0; k < width; ++k)
            peaks[(size_t) k] = larger (peaks[(size_t) k], data[i + k]);

    for (; i < numSamples; ++i)
        peak = larger (peak, data[i]);

    for (auto p : peaks)
        peak = larger (peak, p);

    return peak;
}
}

float DcBlocker::coefficientFor (double rate) noexcept
{
    // The largest float below 1, so the filter always stays stable.
    constexpr float largestBelowOne = 0.99999988f;
    return juce::jlimit (0.0f, largestBelowOne,
                         (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / rate));
}

void DcBlocker::prepare (double rate) noexcept
{
    sampleRate = (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
    coefficient = coefficientFor (sampleRate);
    reset();
    channelCount = maxChannels;
}

// One sample of one channel; a bad sample must not stay in the state, or the channel would stay silent or noisy.
float DcBlocker::filterSample (ChannelState& s, float x) const noexcept
{
    const auto y = coefficient * s.y1 + (x - s.x1);

    if (! std::isfinite (x) || ! std::isfinite (y))
    {
        s = {};
        return 0.0f;
    }

    s.x1 = x;
    s.y1 = y;
    return y;
}

void DcBlocker::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels, channelCount);
    const auto numSamples = buffer.getNumSamples();

    // Each sample waits for the one before it: two channels in one loop wait side by side.
    if (channels == 2)
    {
        auto left = state[0], right = state[1];
        auto* dataLeft = buffer.getWritePointer (0);
        auto* dataRight = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            dataLeft[i] = filterSample (left, dataLeft[i]);
            dataRight[i] = filterSample (right, dataRight[i]);
        }

        state = { left, right };
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto s = state[(size_t) c];
        auto* data = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
            data[i] = filterSample (s, data[i]);

        state[(size_t) c] = s;
    }
}

//==============================================================================
void OutputLimiter::prepare (double sampleRate) noexcept
{
    const auto rate = std::isfinite (sampleRate) ? juce::jmax (sampleRate, 1.0) : 44100.0;
    release = (float) (1.0 - std::exp (-1.0 / (rate * 0.06)));
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    constexpr int runLength = 64;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = juce::jmin (runLength, numSamples - start);
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* data = channels[c] + start;

            for (int i = 0; i < count; ++i)
                data[i] = isFinite (data[i]) ? data[i] : 0.0f;

            peak = largestMagnitude (data, count, peak);
        }

        // Nothing above the ceiling and a gain that recovery no longer moves: the gain holds for the whole run.
        if (const auto g = isFinite (gain) ? gain : 1.0f; peak <= ceiling && g <= 1.0f && g + (1.0f - g) * release == g)
        {
            gain = g;

            for (int c = 0; c < numChannels; ++c)
                applyGain (channels[c] + start, count, g);
        }
        else
        {
            limitSampleBySample (channels, numChannels, start, count);
        }
    }
}

void OutputLimiter::limitSampleBySample (float* const* channels, int numChannels, int start, int count) noexcept
{
    // The gain in a local, so no write to the buffer makes it go through memory.
    auto currentGain = gain;

    for (int i = start; i < start + count; ++i)
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            peak = juce::jmax (peak, std::abs (channels[c][i]));

        const auto g = isFinite (currentGain) ? currentGain : 1.0f;
        const auto target = peak > ceiling ? ceiling / peak : 1.0f;
        currentGain = g > target ? target : g + (target - g) * release;

        for (int c = 0; c < numChannels; ++c)
            applyGain (channels[c] + i, 1, currentGain);
    }

    gain = currentGain;
}

void OutputLimiter::applyGain (float* data, int count, float g) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto y = juce::jlimit (-ceiling, ceiling, data[i] * g);
        data[i] = isFinite (y) ? y : 0.0f;
    }
}

//==============================================================================
float measurePeakLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = largestMagnitude (buffer.getReadPointer (c), buffer.getNumSamples(), peak);

    return juce::jmin (peak, 1.0f);
}
