#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The title bar above the right-hand column ("Browser" or "Generation"). It keeps room free on its
    right for the editor's buttons, which are placed over it; the bar itself never takes mouse clicks.
*/
class DualColumnPanelHeader : public juce::Component
{
public:
    /** Starts in the generation mode and lets clicks through to what lies beneath. */
    DualColumnPanelHeader();

    static constexpr int browserMode = 1;

    /** browserMode while the preset browser shows, anything else for the generation controls. */
    int mode = 0;

    /** Changes the mode and, when it changed, splits the columns again and repaints. */
    void setMode (int newMode);

    /** The width kept for the editor's "Browser" button: the text, its icon and a margin. */
    static int getBrowserTitleWidth();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    // Where the title is drawn, and the room kept free on the right for the editor's buttons.
    juce::Rectangle<int> titleBounds;
    juce::Rectangle<int> sideBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualColumnPanelHeader)
};
