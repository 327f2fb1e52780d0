#pragma once

#include <juce_core/juce_core.h>

// JUCE's JSON reader descends once per level of nesting, so text from outside nested deep enough exhausts the
// stack of the thread that reads it. True when no array or object in the text lies deeper than the depth given.
bool isJsonNestedWithin (const juce::String& text, int maximumDepth);
