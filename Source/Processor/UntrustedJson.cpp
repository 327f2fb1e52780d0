#include "Processor/UntrustedJson.h"

#include "Processor/NumberText.h"
#include "Processor/Utf8Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Far deeper than any document of ours, far shallower than what exhausts a thread's stack.
constexpr int maxDepth = 32;

// None of our documents holds a larger number, and JUCE turns a double var into an int without a check.
constexpr double maxMagnitude = std::numeric_limits<int>::max();

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isNumberChar (char c) noexcept
{
    return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Written so that JUCE reads it back exactly: a double always shows a point or an exponent, or JUCE makes it an int.
std::string writeDouble (double value)
{
    char buffer[32];
    const auto end = std::to_chars (std::begin (buffer), std::end (buffer), value).ptr;
    std::string text (buffer, end);

    if (text.find_first_of (".e") == std::string::npos)
        text += ".0";

    return text;
}

// What JUCE is handed in place of a number token, or nothing when the token is malformed.
std::optional<std::string> screenNumber (const std::string& token)
{
    // JUCE takes whatever follows a minus sign as a digit.
    const auto firstDigit = token[0] == '-' ? 1 : 0;

    if (! isDigit (token[(size_t) firstDigit]) || ! isDecimalNumberText (token.c_str()))
        return {};

    const auto value = parseDecimalNumber (token.c_str());

    if (! value || std::abs (*value) > maxMagnitude)
        return "null";

    if (token.find_first_of (".eE") == std::string::npos)
        return std::to_string ((int) *value);

    return writeDouble (*value);
}

// The value of four hex digits at text[i], or -1.
int hexQuadAt (std::string_view text, size_t i)
{
    int value = 0;

    for (size_t k = i; k < i + 4; ++k)
    {
        const auto digit =
            k < text.size() ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[k]) : -1;

        if (digit < 0)
            return -1;

        value = value * 16 + digit;
    }

    return value;
}

// The character that a pair of surrogate escapes starting at text[i] stands for, in UTF-8; nothing when there is no
// such pair. JUCE's reader would turn each half into a character of its own, so that a name holding a character
// beyond the basic plane, as JUCE's writer escapes it, would not read back as written.
std::optional<std::string> surrogatePairAt (std::string_view text, size_t i)
{
    if (text.size() - i < 12 || text.substr (i, 2) != "\\u" || text.substr (i + 6, 2) != "\\u")
        return {};

    const auto high = hexQuadAt (text, i + 2);
    const auto low = hexQuadAt (text, i + 8);

    if (high < 0xd800 || high > 0xdbff || low < 0xdc00 || low > 0xdfff)
        return {};

    const auto code = (juce::uint32) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
    return std::string{ (char) (0xf0 | (code >> 18)), (char) (0x80 | ((code >> 12) & 0x3f)),
                        (char) (0x80 | ((code >> 6) & 0x3f)), (char) (0x80 | (code & 0x3f)) };
}

// The text with its numbers screened and its surrogate pairs joined, up to the end of the root; JUCE ignores
// whatever follows the root, and so does the screen. Nothing when the text must be refused.
std::optional<std::string> screenDocument (std::string_view text)
{
    std::string screened;
    screened.reserve (text.size());

    int depth = 0;
    char quote = 0; // the quote of the string we are in, or 0
    bool escaped = false;
    size_t i = 0;

    while (i < text.size())
    {
        const auto c = text[i];

        if (quote == 0 && (c == '-' || isDigit (c)))
        {
            auto end = i;

            while (end < text.size() && isNumberChar (text[end]))
                ++end;

            const auto number = screenNumber (std::string (text.substr (i, end - i)));

            if (! number)
                return {};

            screened += *number;
            i = end;
            continue;
        }

        if (quote != 0 && ! escaped && c == '\\')
        {
            if (const auto character = surrogatePairAt (text, i))
            {
                screened += *character;
                i += 12;
                continue;
            }
        }

        screened += c;
        ++i;

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if ((c == '[' || c == '{') && ++depth > maxDepth)
        {
            return {};
        }
        else if ((c == ']' || c == '}') && --depth == 0)
        {
            break;
        }
    }

    screened += text.substr (i);
    return screened;
}
}

std::optional<juce::var> parseUntrustedJson (const juce::String& text)
{
    // Counted up to the terminator: JUCE's own count decodes the text, and stops early at an overlong zero.
    const std::string_view bytes (text.toRawUTF8());

    if (! isWellFormedUtf8 (bytes.data(), bytes.size()))
        return {};

    const auto screened = screenDocument (bytes);

    if (! screened)
        return {};

    juce::var root;

    if (juce::JSON::parse (juce::String::fromUTF8 (screened->data(), (int) screened->size()), root).failed() ||
        ! (root.isObject() || root.isArray()))
        return {};

    return root;
}
