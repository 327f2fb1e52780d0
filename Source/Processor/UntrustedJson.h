#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Parses a JSON document that came from outside: a file in the application-data folder or a download. JUCE's JSON
// reader recurses once per level of nesting and gathers the digits of a number in fixed-width integers without a
// bound, so the text is screened first and JUCE reads only numbers written by us:
// - text that is not well-formed UTF-8, nesting deeper than 32 levels, or a number token that is not a JSON
//   number (a minus sign without a digit after it, "1.5e", "1.2.3") makes the whole document fail;
// - every other number is read by parseDecimalNumber; one that reads as nothing (beyond the double range) or lies
//   beyond the int range reads as null, so that it looks like a missing member to var lookups;
// - the rest of the numbers keep their value and their type (an integer without fraction or exponent, else a
//   double).
// Returns the root object or array; nothing when the text is no such document.
std::optional<juce::var> parseUntrustedJson (const juce::String& text);
