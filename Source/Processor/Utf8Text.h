#pragma once

#include <cstddef>

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF and no
// sequence cut short. JUCE's own test lets overlong forms through, and its strings then copy more bytes than they
// counted, so text from outside is held to this before any juce::String operation touches it.
bool isWellFormedUtf8 (const char* data, size_t size) noexcept;
