#pragma once

#include <juce_core/juce_core.h>

// JUCE's JSON reader descends once per level of nesting, so a deeply nested file could exhaust the stack and take
// the host down. True when no array or object in the text lies deeper than maximumDepth levels; brackets inside
// strings do not count.
bool isJsonNestedWithin (const juce::String& text, int maximumDepth);
