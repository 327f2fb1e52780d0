#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's whole content. The bytes go to a temporary file beside it (its name with ".tmp" after it),
// which is read back and moved over the target only when it holds all of them: a reader sees either the old or
// the new complete file, and a failed write (a full disk, a folder we may not write) leaves the old one as it was.
// False when the file could not be replaced; no temporary file is left then.
bool replaceWholeFile (const juce::File& target, const juce::MemoryBlock& content);

// The same for text, written as UTF-8 without a byte-order mark.
bool replaceWholeFile (const juce::File& target, const juce::String& text);
