/*
 * Measures text with a GlyphArrangement laid out at the origin; the width comes from that same
 * bounding box, so both functions agree on trailing spaces.
 */
#include "Controls/TextBounds.h"

juce::Rectangle<float> getSingleLineTextBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true) : juce::Rectangle<float>();
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    return getSingleLineTextBounds (font, text).getWidth();
}
