#pragma once

#include "Processor/Engine/SynthVoice.h"

#include <cmath>
#include <vector>

namespace SynthTestSupport
{
// Power per bin 0..n/2 of a Blackman-Harris-windowed block (sidelobes below -92 dB), by a plain DFT (short blocks
// only).
inline std::vector<double> powerSpectrum (const float* samples, int n)
{
    std::vector<double> cosines ((size_t) n), sines ((size_t) n), windowed ((size_t) n);

    for (int k = 0; k < n; ++k)
    {
        const auto angle = 2.0 * juce::MathConstants<double>::pi * k / n;
        cosines[(size_t) k] = std::cos (angle);
        sines[(size_t) k] = std::sin (angle);
        windowed[(size_t) k] = samples[k] * (0.35875 - 0.48829 * std::cos (angle) + 0.14128 * std::cos (2.0 * angle) -
                                             0.01168 * std::cos (3.0 * angle));
    }

    std::vector<double> power ((size_t) n / 2 + 1);

    for (int bin = 0; bin <= n / 2; ++bin)
    {
        double re = 0.0, im = 0.0;

        for (int k = 0, index = 0; k < n; ++k, index = (index + bin) % n)
        {
            re += windowed[(size_t) k] * cosines[(size_t) index];
            im -= windowed[(size_t) k] * sines[(size_t) index];
        }

        power[(size_t) bin] = re * re + im * im;
    }

    return power;
}

// A voice prepared at the rate with the given settings; the filter fully open unless told otherwise.
inline void setUp (SynthVoice& voice, double rate, int oscillator, float cutoff = 1.0f, float decay = 2.0f,
                   float level = 1.0f)
{
    voice.prepare (rate);
    voice.setParameters (oscillator, cutoff, decay, level);
}

// Renders into a fresh buffer of its own.
inline juce::AudioBuffer<float> render (SynthVoice& voice, int numSamples, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    voice.render (buffer, 0, numSamples);
    return buffer;
}

inline float maxStep (const float* samples, int begin, int end)
{
    float largest = 0.0f;

    for (int i = juce::jmax (1, begin); i < end; ++i)
        largest = juce::jmax (largest, std::abs (samples[i] - samples[i - 1]));

    return largest;
}
}
