#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The "On" / "Off" choice of the tooltips setting: two segments side by side, the chosen one lit. */
class TooltipSettingControl : public juce::Component
{
public:
    static constexpr int segmentWidth = 64;
    static constexpr int segmentHeight = 28;
    static constexpr int segmentGap = 4;

    /** Shows initialState lit; onChange hears each new choice the user makes. */
    TooltipSettingControl (bool initialState, std::function<void (bool)> onChange);

    /** The segment under a point (0 "On", 1 "Off"), -1 for none. */
    int segmentAt (juce::Point<int> position) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Tests read the inner state through this (tests/unit/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    juce::Font font;
    std::array<juce::Rectangle<int>, 2> segmentBounds;
    bool state;
    int pressedSegment = -1;
    std::function<void (bool)> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipSettingControl)
};
