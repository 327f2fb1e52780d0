#include "Processor/UntrustedXml.h"

#include "Processor/Utf8Text.h"

#include <cstring>
#include <string_view>

namespace
{
// Far deeper than anything the plug-in writes, far shallower than what exhausts a thread's stack: JUCE's parser
// and XmlElement's destructor recurse once per level.
constexpr int maxElementDepth = 64;
constexpr auto npos = std::string_view::npos;

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

size_t skipBlanks (std::string_view text, size_t i) noexcept
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;

    return i;
}

bool consistsOf (std::string_view text, size_t minLength, size_t maxLength, std::string_view allowed) noexcept
{
    return text.size() >= minLength && text.size() <= maxLength && text.find_first_not_of (allowed) == npos;
}

// The length of the reference starting at text[i] ('&'), or 0 unless JUCE reads exactly that much of it: one of
// the five named references or a numeric one. For any other name JUCE skips to the next ';', wherever that is.
size_t referenceLength (std::string_view text, size_t i)
{
    const auto semicolon = text.find (';', i);

    if (semicolon == npos)
        return 0;

    const auto name = text.substr (i + 1, semicolon - i - 1);
    const auto nameText = juce::String (name.data(), name.size());
    const auto named = nameText.equalsIgnoreCase ("amp") || nameText.equalsIgnoreCase ("quot") ||
                       nameText.equalsIgnoreCase ("apos") || nameText.equalsIgnoreCase ("lt") ||
                       nameText.equalsIgnoreCase ("gt");
    const auto hex = name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X') &&
                     consistsOf (name.substr (2), 1, 8, "0123456789abcdefABCDEF");
    const auto decimal = name.size() > 1 && name[0] == '#' && consistsOf (name.substr (1), 1, 12, "0123456789");

    return named || hex || decimal ? name.size() + 2 : 0;
}

// Reads the start tag whose name begins at text[i]: a name, then name="value" pairs, then '>' or "/>". Returns the
// position after it, or npos when the tag holds anything else.
size_t skipStartTag (std::string_view text, size_t i, bool& opensElement)
{
    const auto skipName = [&text, &i]
    {
        const auto start = i;

        while (i < text.size() && isNameChar (text[i]))
            ++i;

        return i > start;
    };

    if (! skipName())
        return npos;

    for (;;)
    {
        i = skipBlanks (text, i);

        if (text.substr (i, 1) == ">" || text.substr (i, 2) == "/>")
        {
            opensElement = text[i] == '>';
            return i + (opensElement ? 1 : 2);
        }

        if (! skipName())
            return npos;

        i = skipBlanks (text, i);

        if (text.substr (i, 1) != "=")
            return npos;

        i = skipBlanks (text, i + 1);

        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return npos;

        const auto quote = text[i++];

        while (i < text.size() && text[i] != quote)
        {
            const auto length = text[i] == '&' ? referenceLength (text, i) : 1;

            if (length == 0)
                return npos;

            i += length;
        }

        if (i >= text.size())
            return npos;

        ++i;
    }
}

// True when the markup consists only of elements, comments, CDATA sections and references that JUCE's parser reads
// exactly as they are counted here, nested no deeper than maxElementDepth.
bool isPlainShallowMarkup (std::string_view text)
{
    const auto skipPast = [&text] (size_t from, std::string_view end)
    {
        const auto found = text.find (end, from);
        return found == npos ? npos : found + end.size();
    };

    int depth = 0;

    for (size_t i = 0; i < text.size();)
    {
        if (text[i] == '&')
        {
            const auto length = referenceLength (text, i);

            if (length == 0)
                return false;

            i += length;
            continue;
        }

        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        const auto rest = text.substr (i);

        if (rest.substr (0, 4) == "<!--")
        {
            i = skipPast (i + 4, "-->");
        }
        else if (rest.substr (0, 9) == "<![CDATA[")
        {
            i = skipPast (i + 9, "]]>");
        }
        else if (rest.substr (0, 2) == "</")
        {
            if (--depth < 0)
                return false;

            i = skipPast (i + 2, ">");
        }
        else
        {
            bool opensElement = false;
            i = skipStartTag (text, i + 1, opensElement);

            if (opensElement && ++depth > maxElementDepth)
                return false;
        }

        if (i == npos)
            return false;
    }

    return true;
}
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // Counted up to the terminator: JUCE's own count decodes the text, and stops early at an overlong zero.
    if (! isWellFormedUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())))
        return {};

    auto body = text.trimStart();

    if (body.startsWith ("<?xml"))
    {
        const auto endOfDeclaration = body.indexOf ("?>");

        if (endOfDeclaration < 0)
            return {};

        body = body.substring (endOfDeclaration + 2);
    }

    if (body.contains ("<?") || body.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    if (! isPlainShallowMarkup (std::string_view (body.toRawUTF8(), body.getNumBytesAsUTF8())))
        return {};

    return juce::parseXML (text);
}
