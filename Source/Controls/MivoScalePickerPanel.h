#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The scale dialog's content: a "Scale" caption over eight chips in two rows of four. A click on a
    chip stores that scale in the processor and then asks the dialog to close.
*/
class MivoScalePickerPanel : public juce::Component
{
public:
    /** Shows the eight scaleNames with scaleIndex lit and stores the chosen one through storeScale;
        onScaleChosen hears it, onClose asks the dialog to go. */
    MivoScalePickerPanel (juce::StringArray scaleNames, std::function<void (int)> storeScale, int scaleIndex,
                          std::function<void (int)> onScaleChosen, std::function<void()> onClose);

    /** Called at a left press on a chip, before anything changes. */
    std::function<void()> onUserEdit;

    /** The chip under a point, or -1. */
    int cellAt (juce::Point<int> position) const;

    /** Splits a row into four equal chips of whole pixels, 4 pixels apart. */
    static void splitIntoFourColumns (juce::Rectangle<int> area, std::array<juce::Rectangle<int>, 4>& columns);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    static constexpr int numCells = 8;

    const juce::StringArray scaleNames;
    const std::function<void (int)> storeScale;
    juce::Label titleLabel;
    // Where each chip is drawn, and the scale lit.
    std::array<juce::Rectangle<int>, numCells> cells;
    int selectedScale;
    int pressedCell = -1;
    std::function<void (int)> onScaleChosen;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MivoScalePickerPanel)
};
