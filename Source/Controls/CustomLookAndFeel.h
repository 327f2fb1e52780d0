/*
 * Subclasses juce::LookAndFeel_V4 and overrides the cursor choice and the drawing of scroll bars,
 * text buttons, popup menus, combo boxes and linear and rotary sliders. JUCE calls each override
 * while a component using this look and feel paints, and anything not overridden falls back to
 * LookAndFeel_V4. drawChip is a free function, so it draws one cell without going through any
 * component's look and feel.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in's flat, square, dark look for the standard widgets; text buttons take their icon, role
    and layout from their ButtonStyle.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Sets the colours of the standard widgets from the theme. */
    CustomLookAndFeel();

    /* JUCE asks this for the cursor to show over each component using this look and feel; the base
       version returns the component's own cursor. */
    juce::MouseCursor getMouseCursorFor (juce::Component& component) override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    /* TextButton's paint calls this before drawButtonText, so the text always lands on top of
       whatever background is drawn here. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    /* Called once for each item of a popup menu, separators included, with isSeparator set for
       them. */
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    /* Supplies the font of the label inside the box, which shows the selected item's text. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /* sliderPos, minSliderPos and maxSliderPos are pixel positions along the track, not slider
       values. */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    /* sliderPosProportional runs from 0 to 1 between the start and end angles, which are in
       radians. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

/** One selectable cell (the scale picker's chips); every colour is faded by opacity (0..1). */
void drawChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool selected,
               const juce::Font& font, float opacity);
