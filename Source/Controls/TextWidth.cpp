/*
 * The same measure as getStringWidth, computed here on its own, giving 0 when the text lays out no
 * glyphs.
 */
#include "Controls/TextWidth.h"

float getLineTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getWidth() : 0.0f;
}
