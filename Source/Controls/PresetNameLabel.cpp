/*
 * Paints a label whose text may end in a fixed mark. When the whole text does not fit, only the
 * name part is shortened, one character at a time, until the name, an ellipsis and the mark fit
 * together.
 */
#include "Controls/PresetNameLabel.h"

#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
}

PresetNameLabel::PresetNameLabel (const juce::String& name, const juce::String& markToKeep)
    : juce::Label (name, {})
    , mark (markToKeep)
{
}

// Uses the same width and the same minimum scale that paint passes to drawFittedText.
bool PresetNameLabel::fits (const juce::String& text) const
{
    // The test the label's fitted text applies before it curtails a line.
    const auto width = getBorderSize().subtractedFrom (getLocalBounds()).getWidth();
    return getStringWidth (getFont(), text) * getMinimumHorizontalScale() < (float) width;
}

juce::String PresetNameLabel::getShownText() const
{
    const auto text = getText();

    if (mark.isEmpty() || ! text.endsWith (mark) || fits (text))
        return text;

    // Each pass drops one more character and any trailing spaces. For example, "Warm Pad (edited)"
    // is tried first as "Warm Pa… (edited)", then as "Warm P… (edited)", and so on.
    for (auto name = text.dropLastCharacters (mark.length()).trimEnd(); name.isNotEmpty();)
    {
        name = name.dropLastCharacters (1).trimEnd();
        const auto shortened = name + ellipsis + mark;

        if (fits (shortened))
            return shortened;
    }

    // When not even one character of the name fits, the ellipsis and the mark are shown alone.
    return ellipsis + mark;
}

void PresetNameLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    g.setColour (findColour (textColourId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : ControlColours::disabledPresetNameStrength));
    g.setFont (getFont());
    g.drawFittedText (getShownText(), getBorderSize().subtractedFrom (getLocalBounds()), getJustificationType(), 1,
                      getMinimumHorizontalScale());
}
