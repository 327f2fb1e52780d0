#pragma once

#include "Controls/HoverInfoPanel.h"

#include <optional>

/** Watches the mouse over a component and its children and shows the tooltip under the mouse in the
    panel once the mouse has stayed on the same tooltip for the delay.
*/
class HoverInfoController : public juce::Timer, public juce::MouseListener
{
public:
    static constexpr int delayMs = 250;

    /** Listens to the mouse over watched and its children; both must outlive the controller. */
    HoverInfoController (HoverInfoPanel& panel, juce::Component& watched);
    ~HoverInfoController() override;

    void timerCallback() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    /** Forgets the tooltip and hides the panel; a running delay then ends without showing anything. */
    void hideInfo();

    /** Written from the tooltips setting; when false, mouse moves only hide the panel. */
    bool enabled = true;

private:
    void stopAndHide();

    HoverInfoPanel& panel;
    juce::Component& watched;
    std::optional<juce::String> rememberedTooltip;
    juce::String pendingText;
    juce::Point<int> position;
    juce::Point<int> lastPosition{ -1, -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverInfoController)
};
