#include "Processor/Engine/OutputStage.h"

#include <cmath>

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
    state = {};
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
    // The gain in a local, so no write to the buffer makes it go through memory.
    auto currentGain = gain;

    for (int i = 0; i < numSamples; ++i)
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& x = channels[c][i];

            if (! std::isfinite (x))
                x = 0.0f;

            peak = juce::jmax (peak, std::abs (x));
        }

        const auto g = std::isfinite (currentGain) ? currentGain : 1.0f;
        const auto target = peak > ceiling ? ceiling / peak : 1.0f;
        currentGain = g > target ? target : g + (target - g) * release;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto y = juce::jlimit (-ceiling, ceiling, channels[c][i] * currentGain);
            channels[c][i] = std::isfinite (y) ? y : 0.0f;
        }
    }

    gain = currentGain;
}

//==============================================================================
float measurePeakLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Eight maxima side by side, so no comparison waits for the one before it; the largest value is the same in any
    // order, and a NaN is passed over in each.
    constexpr size_t width = 8;
    std::array<float, width> peaks{};
    const auto numSamples = (size_t) buffer.getNumSamples();
    const auto keepLarger = [] (float& peak, float x)
    {
        if (std::abs (x) > peak)
            peak = std::abs (x);
    };

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c);
        size_t i = 0;

        for (; i + width <= numSamples; i += width)
            for (size_t k = 0; k < width; ++k)
                keepLarger (peaks[k], data[i + k]);

        for (; i < numSamples; ++i)
            keepLarger (peaks[0], data[i]);
    }

    float peak = 0.0f;

    for (auto p : peaks)
        keepLarger (peak, p);

    return juce::jmin (peak, 1.0f);
}
