#pragma once

#include "Processor/PatchState.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The saved state: JUCE's binary XML form ("VC2!", 32-bit length, the text, a zero byte) of a "PARAMETERS"
    element with one "PARAM" entry per parameter and the plug-in's own attributes. */
juce::MemoryBlock writeStateBlob (const PatchState& patch);

/** The patch a state blob holds, or nothing when the blob is no state of this plug-in (a damaged blob, another
    product, an older state that fails its test, a newer schema). What the blob leaves out stays as in `current`;
    a parameter entry without a value it can read takes the parameter's value in `defaults`. */
std::optional<PatchState> readStateBlob (const void* data, int sizeInBytes, const PatchState& current,
                                         const PatchState& defaults);

/** The XML element of a state blob, or null when the blob is not one. Text that is not well-formed UTF-8 is
    refused: JUCE walks UTF-8 without bounds checks and would read past the end of it. */
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

/** An attribute read by parseDecimalInteger and saturated to the int range; missingValue when it is absent. */
int getDecimalIntAttribute (const juce::XmlElement& element, juce::StringRef name, int missingValue);

/** Accepts 1 to 16 hex digits, optionally after "0x" and surrounded by white space; leaves mask alone otherwise. */
bool parseHexMask (const juce::String& text, PadMask& mask);

/** The parameters of the versions before the plug-in stamped its own attributes: the table's first eleven. */
constexpr int numLegacyParameters = 11;

/** True for a state written before the plug-in stamped its own attributes: nothing but one PARAM child per
    parameter those versions had, where only "divisionModifier" may be missing. */
bool isLegacyParameterState (const juce::XmlElement& element);
