#pragma once

#include <juce_core/juce_core.h>

// Parses XML that came from outside: a host's state blob or a preset file. JUCE's parser loops for ever on a
// processing instruction between elements, expands entities a document type declares and recurses once per level
// of nesting, so text holding either, or elements nested deeper than any the plug-in writes, is refused; so is text
// that is not well-formed UTF-8.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
