/*
 * A two-segment toggle. resized places two fixed-size rectangles side by side, centred vertically.
 * A press is remembered on mouseDown and counts only when the button is released over the same
 * segment. mouseUp then sets state and calls onChange. paint lights the segment that matches
 * state.
 */
#include "Editor/TooltipSettingControl.h"

#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

#include <utility>

namespace
{
// Indexed by segment, so index 0 ("On") stands for state true and index 1 for false.
const char* const segmentLabels[] = { "On", "Off" };
}

TooltipSettingControl::TooltipSettingControl (bool initialState, std::function<void (bool)> onChangeToCall)
    : font (getMonoFont (12.0f, false))
    , state (initialState)
    , onChange (std::move (onChangeToCall))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int TooltipSettingControl::segmentAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < segmentBounds.size(); ++i)
        if (segmentBounds[i].contains (position))
            return (int) i;

    return -1;
}

void TooltipSettingControl::mouseDown (const juce::MouseEvent& event)
{
    // Only a left-button press is remembered; any other button clears it, so the next mouseUp does
    // nothing.
    pressedSegment = event.mods.isLeftButtonDown() ? segmentAt (event.getPosition()) : -1;
}

void TooltipSettingControl::mouseUp (const juce::MouseEvent& event)
{
    const auto released = segmentAt (event.getPosition());
    // Resets the press to -1 whatever follows, so a later release without a new press is ignored.
    const auto pressed = std::exchange (pressedSegment, -1);

    // Pressing "On" and releasing over "Off" gives pressed 0 and released 1, so nothing changes.
    if (pressed < 0 || pressed != released)
        return;

    repaint();
    // Releasing on segment 0 gives true; releasing on segment 1 ("Off") gives false.
    const auto newState = released == 0;

    if (newState == state)
        return;

    state = newState;

    // Last, so the callback may do anything, even replace this control.
    if (onChange)
        onChange (newState);
}

void TooltipSettingControl::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();
    g.setFont (font);

    for (size_t i = 0; i < segmentBounds.size(); ++i)
    {
        const auto bounds = segmentBounds[i];

        // Skips a segment with no area, as happens before the first resized while the bounds are
        // still empty.
        if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
            continue;

        // Lit when it is segment 0 with state true, or segment 1 with state false.
        const auto selected = (i == 0) == state;
        const auto fill = selected ? palette.segmentSelectedFill : palette.fieldBackground;
        const auto outline = selected ? palette.accentPrimary : palette.border;
        const auto text = selected ? palette.accentText : palette.textPrimary;

        g.setColour (fill);
        g.fillRect (bounds);
        g.setColour (outline);
        g.drawRect (bounds, 1);
        g.setColour (text);
        g.drawFittedText (segmentLabels[i], bounds, juce::Justification::centred, 1, 0.9f);
    }
}

void TooltipSettingControl::resized()
{
    // With a height of 40, y = (40 - 28) / 2 = 6; when the height is under 28, jmax keeps y at 0
    // and the segments reach past the bottom.
    const auto y = juce::jmax (0, (getHeight() - segmentHeight) / 2);
    segmentBounds[0] = { 0, y, segmentWidth, segmentHeight };
    // The second segment starts at 64 + 4 = 68, so both span 132 pixels whatever the component's
    // width.
    segmentBounds[1] = { segmentWidth + segmentGap, y, segmentWidth, segmentHeight };
}
