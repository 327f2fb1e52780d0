/*
 * Builds juce::MouseEvent values by hand for driving a component's mouse handlers in tests with no
 * display.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand, for calling a component's handlers without a display.
namespace SyntheticMouse
{
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys noButton{};

// Event time and mouse-down time share one timestamp and the click count is 1; orientation,
// rotation and tilt are passed as zero.
inline juce::MouseEvent event (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                               juce::Point<float> mouseDownPosition, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, mouseDownPosition, now, 1, dragged);
}

// The event's own position becomes its mouse-down position and dragged stays false.
inline juce::MouseEvent at (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = noButton)
{
    return event (component, position, mods, position);
}
}
