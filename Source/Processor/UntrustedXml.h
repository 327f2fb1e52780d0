#pragma once

#include <juce_core/juce_core.h>

// Parses XML that came from outside: a host's state blob or a preset file. JUCE's parser loops for ever on a
// processing instruction between elements and expands entities a document type declares, so text holding either
// is refused; the plug-in never writes them.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
