#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The in-editor help panel: a control's tooltip, wrapped, drawn next to the mouse. */
class HoverInfoPanel : public juce::Component
{
public:
    static constexpr int maxTextWidth = 272;
    static constexpr int maxLines = 9;

    /** Stays above its siblings and lets clicks through to them. */
    HoverInfoPanel();

    void paint (juce::Graphics& g) override;

    /** Shows the text as a sentence near a screen position; hides the panel when the text is blank. */
    void showInfo (const juce::String& text, juce::Point<int> screenPosition);

    /** Moves the panel beside a screen position, inside its parent with an 8-pixel margin. */
    void placeNear (juce::Point<int> screenPosition);

    /** The sentence shown. */
    const juce::String& getText() const noexcept { return text; }

    /** Trimmed, with a full stop added unless it already ends in '.', '!' or '?'. */
    static juce::String asSentence (const juce::String& text);

    /** Lines of at most maxWidth, words kept whole (a quoted part counts as one word). */
    static juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float maxWidth);

    /** The text cut short with an ellipsis where it is wider than maxWidth in the panel's font. */
    juce::String fitWithEllipsis (const juce::String& text, float maxWidth) const;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    void updateLayout();

    juce::Font font;
    juce::String text;
    // The sentence as wrapped, at most maxLines lines.
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverInfoPanel)
};
