#pragma once

#include <juce_graphics/juce_graphics.h>

// Width of the bounding box of the text's glyphs set on one line (0 for an empty text).
float getLineTextWidth (const juce::Font& font, const juce::String& text);
