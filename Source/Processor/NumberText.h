#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Our readers for numbers in text from outside: state blobs, preset files and JSON documents. JUCE's own reader
// gathers digits and exponents in fixed-width integers without a bound, so no such text is left to it.

// Reads optional leading white space, an optional sign and the digits up to the first other character; text that
// does not start that way gives 0. Values beyond the 64-bit range saturate instead of wrapping.
juce::int64 parseDecimalInteger (juce::StringRef text) noexcept;

// True when the whole text is a decimal number: an optional sign, digits with an optional fraction (a digit on at
// least one side of the point), then optionally e or E, an optional sign and digits. Its size does not matter.
bool isDecimalNumberText (juce::StringRef text) noexcept;

// The value of a decimal number, with white space allowed around it. Nothing for any other text (hexadecimal, "nan",
// "inf", trailing characters, empty or blank text) and for a number the double range cannot hold, however large or
// small: such a number counts as missing.
std::optional<double> parseDecimalNumber (juce::StringRef text) noexcept;

// parseDecimalNumber, and nothing for a value beyond the float range.
std::optional<float> parseFloatNumber (juce::StringRef text) noexcept;
