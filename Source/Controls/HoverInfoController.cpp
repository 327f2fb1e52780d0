/*
 * Drives the hover panel from mouse events over the watched component and its children. Each move
 * looks up the tooltip under the mouse. A change of tooltip hides the panel and restarts the delay
 * timer, and the timer's callback shows the remembered text. Exits, presses and drags stop the
 * timer and forget the tooltip, so the next move starts the delay again.
 */
#include "Controls/HoverInfoController.h"

namespace
{
juce::String findTooltip (juce::Component* component)
{
    // Walks up from the component under the mouse, so a child without a tooltip of its own shows
    // its nearest ancestor's; an empty string means none was found.
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (component))
            if (auto tooltip = client->getTooltip(); tooltip.isNotEmpty())
                return tooltip;

    return {};
}
}

HoverInfoController::HoverInfoController (HoverInfoPanel& panelToDrive, juce::Component& componentToWatch)
    : panel (panelToDrive)
    , watched (componentToWatch)
{
    watched.addMouseListener (this, true);
}

HoverInfoController::~HoverInfoController()
{
    watched.removeMouseListener (this);
    stopTimer();
    panel.setVisible (false);
}

void HoverInfoController::hideInfo()
{
    rememberedTooltip.reset();
    pendingText.clear();
    lastPosition = { -1, -1 };
    panel.setVisible (false);
}

void HoverInfoController::timerCallback()
{
    stopTimer();

    if (enabled && rememberedTooltip.has_value())
        panel.showInfo (pendingText, position);
}

void HoverInfoController::mouseMove (const juce::MouseEvent& event)
{
    if (! enabled)
    {
        stopAndHide();
        return;
    }

    const auto p = event.getScreenPosition();

    // Once any tooltip, even an empty one, is remembered, a move to the same screen point does
    // nothing.
    if (p == lastPosition && rememberedTooltip.has_value())
        return;

    lastPosition = p;
    position = p;
    const auto tooltip = findTooltip (event.eventComponent);

    // Right after hideInfo the optional is empty, so the first move always counts as a change and
    // starts the delay.
    if (rememberedTooltip != tooltip)
    {
        rememberedTooltip = tooltip;
        pendingText = tooltip;
        panel.setVisible (false);
        startTimer (delayMs);
    }
    else if (panel.isVisible())
    {
        // The same tooltip is already showing, so the panel only follows the mouse without
        // waiting.
        panel.placeNear (p);
    }
}

void HoverInfoController::mouseExit (const juce::MouseEvent&)
{
    stopAndHide();
}

void HoverInfoController::mouseDown (const juce::MouseEvent&)
{
    stopAndHide();
}

void HoverInfoController::mouseDrag (const juce::MouseEvent&)
{
    stopAndHide();
}

void HoverInfoController::stopAndHide()
{
    stopTimer();
    hideInfo();
}
