#pragma once

#include <juce_graphics/juce_graphics.h>

/** The glyph bounding box of the text laid out on one line with its baseline at the origin, trailing
    white space included; empty for a text without glyphs.
*/
juce::Rectangle<float> getSingleLineTextBounds (const juce::Font& font, const juce::String& text);

/** The width of that box. */
float getStringWidth (const juce::Font& font, const juce::String& text);
