/*
 * Builds juce::MouseEvent values by hand, so tests can call a component's mouse handlers with no
 * display or real mouse.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthesised mouse events for calling handlers directly, without a display.
namespace MouseEventTestSupport
{
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

// An event at a position in target's own coordinates.
inline juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<int> position,
                                        juce::ModifierKeys modifiers = {}, int numberOfClicks = 1)
{
    // One timestamp serves as event time and mouse-down time, and position doubles as the
    // mouse-down position; target is both event and original component, with JUCE's default
    // pressure, orientation, rotation and tilt.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position.toFloat(),
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             position.toFloat(),
             now,
             numberOfClicks,
             false };
}
}
