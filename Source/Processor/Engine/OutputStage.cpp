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

void DcBlocker::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels, channelCount);
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < channels; ++c)
    {
        auto& s = state[(size_t) c];
        auto* data = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto y = coefficient * s.y1 + (x - s.x1);

            // A bad sample must not stay in the state, or the channel would stay silent or noisy.
            if (! std::isfinite (x) || ! std::isfinite (y))
            {
                s = {};
                data[i] = 0.0f;
                continue;
            }

            s.x1 = x;
            s.y1 = y;
            data[i] = y;
        }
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

        const auto g = std::isfinite (gain) ? gain : 1.0f;
        const auto target = peak > ceiling ? ceiling / peak : 1.0f;
        gain = g > target ? target : g + (target - g) * release;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto y = juce::jlimit (-ceiling, ceiling, channels[c][i] * gain);
            channels[c][i] = std::isfinite (y) ? y : 0.0f;
        }
    }
}

//==============================================================================
float measurePeakLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (data[i]) > peak)
                peak = std::abs (data[i]);
    }

    return juce::jmin (peak, 1.0f);
}
