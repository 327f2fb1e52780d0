#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "LookTestImages.h"
#include "ParameterValues.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

// Synthesized input and parameter probes for the control tests, which run without a display.
namespace ControlTestSupport
{
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = SyntheticMouse::leftButton, int clicks = 1)
{
    return SyntheticMouse::at (component, position, mods, clicks);
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position,
                                 juce::ModifierKeys mods = SyntheticMouse::leftButton, int clicks = 1)
{
    return SyntheticMouse::at (component, position, mods, clicks);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

using ParameterValues::realValue;
using ParameterValues::setRealValue;

// Records the gestures and value changes a parameter reports, as the host sees them.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    explicit ParameterLog (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }

    ~ParameterLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        events.add ("value " + juce::String (parameter.convertFrom0to1 (newValue)));
    }

    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::String joined() const { return events.joinIntoString (", "); }

    juce::RangedAudioParameter& parameter;
    juce::StringArray events;
};

// Antialiased strokes in one colour: the most covered pixel has its red, green and blue and at most
// its alpha.
inline void expectDrawnIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto drawn = LookTestImages::mostOpaquePixel (image, area);
    // Premultiplied storage loses precision in red, green and blue as alpha gets small.
    const auto tolerance = 2 + 512 / juce::jmax (1, (int) drawn.getAlpha());
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    EXPECT_TRUE (near (drawn.getRed(), colour.getRed()) && near (drawn.getGreen(), colour.getGreen()) &&
                 near (drawn.getBlue(), colour.getBlue()) && drawn.getAlpha() <= colour.getAlpha() &&
                 drawn.getAlpha() > colour.getAlpha() / 2)
        << area.toString() << ": drawn " << drawn.toString() << ", expected " << colour.toString();
}

}
