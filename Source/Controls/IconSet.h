#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// 33 named icons (with aliases, matched ignoring case), white 24 x 24 SVGs recoloured on demand.
// Drawables handed out are owned by process-wide caches and stay valid until exit.

/** The SVG text of the named icon, or null for an unknown name. */
const char* getIconSvg (const juce::String& name);
/** A new white drawing of the icon, or null for an unknown name. */
std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& name);
/** The cached white drawing of the icon, or null for an unknown name. */
const juce::Drawable* getBaseIconDrawable (const juce::String& name);

/** The recoloured cache is keyed by the name exactly as passed and the colour's ARGB in lower-case hex. */
juce::String getIconCacheKey (const juce::String& name, juce::Colour colour);
/** The cached drawing of the icon in the colour, or null for an unknown name. */
const juce::Drawable* getIconDrawable (const juce::String& name, juce::Colour colour);

/** Draws the icon fitted and centred in area; false (and nothing drawn) for an unknown name or an empty area. */
bool drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);
