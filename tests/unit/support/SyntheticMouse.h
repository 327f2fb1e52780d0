#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand, for calling a component's handlers without a display. Every event gets a time
// of its own, so JUCE never takes two wheel events for one.
namespace SyntheticMouse
{
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys noButton{};

inline juce::MouseEvent event (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                               juce::Point<float> mouseDownPosition, bool dragged = false, int clicks = 1)
{
    static juce::int64 clock = juce::Time::currentTimeMillis();
    const juce::Time time (++clock);

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, time, mouseDownPosition,
                             time, clicks, dragged);
}

inline juce::MouseEvent at (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = noButton,
                            int clicks = 1)
{
    return event (component, position, mods, position, false, clicks);
}

// Whole-pixel positions; a template, so that a braced position such as { 20, 10 } picks the one above.
template <typename Int, typename = std::enable_if_t<std::is_integral_v<Int>>>
juce::MouseEvent at (juce::Component& component, juce::Point<Int> position, juce::ModifierKeys mods = noButton,
                     int clicks = 1)
{
    return at (component, position.toFloat(), mods, clicks);
}
}
