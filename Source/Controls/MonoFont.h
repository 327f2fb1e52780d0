#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one font accessor of the program: the embedded JetBrains Mono at a height in pixels. */
juce::Font getMonoFont (float height, bool bold);

/** Builds the font from a typeface, or by family name when the typeface could not be made. */
juce::Font makeMonoFont (const juce::Typeface::Ptr& typeface, float height, bool bold);
