#pragma once

#include "Processor/Engine/PadMask.h"

#include <juce_core/juce_core.h>

// The XML element of a state blob ("VC2!", 32-bit length, text), or null when the blob is not one. Text that is
// not well-formed UTF-8 is refused: JUCE walks UTF-8 without bounds checks and would read past the end of it.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

// An attribute read by parseDecimalInteger and saturated to the int range; missingValue when it is absent.
int getDecimalIntAttribute (const juce::XmlElement& element, juce::StringRef name, int missingValue);

// Accepts 1 to 16 hex digits, optionally after "0x" and surrounded by white space; leaves mask alone otherwise.
bool parseHexMask (const juce::String& text, PadMask& mask);

// True for a state written before the plug-in stamped its own attributes: nothing but one PARAM child per
// parameter, where only "divisionModifier" may be missing.
bool isLegacyParameterState (const juce::XmlElement& element);
