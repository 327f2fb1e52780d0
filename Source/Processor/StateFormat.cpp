#include "Processor/StateFormat.h"

#include "Processor/NumberText.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UntrustedXml.h"
#include "Processor/Utf8Text.h"

#include <cstring>
#include <limits>

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const auto* text = bytes + 8;
    auto textSize = (size_t) juce::jmin (length, sizeInBytes - 8);

    if (const auto* end = static_cast<const char*> (std::memchr (text, 0, textSize)))
        textSize = (size_t) (end - text);

    if (! isWellFormedUtf8 (text, textSize))
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (text, (int) textSize));
}

int getDecimalIntAttribute (const juce::XmlElement& element, juce::StringRef name, int missingValue)
{
    if (! element.hasAttribute (name))
        return missingValue;

    constexpr auto lowest = (juce::int64) std::numeric_limits<int>::min();
    constexpr auto highest = (juce::int64) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, parseDecimalInteger (element.getStringAttribute (name)));
}

bool parseHexMask (const juce::String& text, PadMask& mask)
{
    auto digits = text.trim();

    if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);

    if (digits.isEmpty() || digits.length() > 16 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    mask = (PadMask) digits.getHexValue64();
    return true;
}

bool isLegacyParameterState (const juce::XmlElement& element)
{
    if (element.getNumChildElements() == 0)
        return false;

    const juce::StringArray knownIds (ParameterIds::all, ParameterIds::numParameters);
    juce::StringArray seen;

    for (auto* child : element.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            return false;

        const auto id = child->getStringAttribute ("id");

        if (! knownIds.contains (id) || seen.contains (id))
            return false;

        seen.add (id);
    }

    return seen.size() == ParameterIds::numParameters ||
           (seen.size() == ParameterIds::numParameters - 1 && ! seen.contains (ParameterIds::divisionModifier));
}
