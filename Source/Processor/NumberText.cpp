/*
 * Reads decimal numbers from text without handing it to JUCE's own parser. It offers a saturating
 * integer reader, a check that the whole text fits the decimal grammar, and double and float
 * readers that run that check before std::from_chars converts the text. The helpers in the
 * anonymous namespace work on a std::string_view of the text's UTF-8 bytes, so the check and the
 * conversion see the same characters. parseFloatNumber builds on parseDecimalNumber.
 */
#include "Processor/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
std::string_view viewOf (juce::StringRef text) noexcept
{
    // sizeInBytes counts the terminating zero, so one is taken off to leave only the characters.
    return { text.text.getAddress(), text.text.sizeInBytes() - 1 };
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimBlanks (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}

bool isSign (std::string_view text, size_t i) noexcept
{
    return i < text.size() && (text[i] == '+' || text[i] == '-');
}

bool isDecimalNumber (std::string_view number) noexcept
{
    // The index i is shared with skipDigits, which advances it and returns how many digits it
    // passed; "+.5" counts 0 digits before the point and 1 after.
    size_t i = isSign (number, 0) ? 1 : 0;

    const auto skipDigits = [&number, &i]
    {
        const auto start = i;

        while (i < number.size() && isDigit (number[i]))
            ++i;

        return i - start;
    };

    auto digits = skipDigits();

    if (i < number.size() && number[i] == '.')
    {
        ++i;
        digits += skipDigits();
    }

    // A lone sign or point, such as "-" or ".", has no digit on either side and fails here.
    if (digits == 0)
        return false;

    if (i < number.size() && (number[i] == 'e' || number[i] == 'E'))
    {
        // Steps over the e and its sign, if any: in "1e+5", i moves from 1 to 3, so skipDigits
        // counts the 5.
        i += isSign (number, i + 1) ? 2u : 1u;

        if (skipDigits() == 0)
            return false;
    }

    // Anything left over, as in "1.5x" or " 1", makes the text fail.
    return i == number.size();
}
}

juce::int64 parseDecimalInteger (juce::StringRef text) noexcept
{
    auto s = text.text.findEndOfWhitespace();
    const auto negative = *s == '-';

    if (negative || *s == '+')
        ++s;

    constexpr auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max();
    // One above the int64 maximum is exactly the magnitude of the int64 minimum, so
    // "-9223372036854775808" reads exactly.
    constexpr auto saturated = limit + 1;
    juce::uint64 magnitude = 0;

    // Past saturated / 10, another digit could overflow the 64-bit product, so magnitude is pinned
    // at saturated; up to there, jmin caps it. Every later digit keeps it there, so a digit string
    // of any length stays in range.
    for (auto c = *s; c >= '0' && c <= '9'; c = *++s)
        magnitude =
            magnitude > saturated / 10 ? saturated : juce::jmin (saturated, magnitude * 10 + (juce::uint64) (c - '0'));

    if (negative)
        return magnitude > limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;

    return (juce::int64) juce::jmin (limit, magnitude);
}

bool isDecimalNumberText (juce::StringRef text) noexcept
{
    // Blanks around the number make this false, unlike parseDecimalNumber, which trims them first.
    return isDecimalNumber (viewOf (text));
}

std::optional<double> parseDecimalNumber (juce::StringRef text) noexcept
{
    auto number = trimBlanks (viewOf (text));

    if (! isDecimalNumber (number))
        return {};

    // from_chars reads any length and any exponent exactly and reports what the double range cannot hold; it takes
    // a minus sign but no plus.
    if (number.front() == '+')
        number.remove_prefix (1);

    double value = 0.0;
    const auto result = std::from_chars (number.data(), number.data() + number.size(), value);

    // An error code or an unread tail both give no value.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return {};

    return value;
}

std::optional<float> parseFloatNumber (juce::StringRef text) noexcept
{
    const auto value = parseDecimalNumber (text);

    // Magnitudes above the largest float give nothing; smaller values, however close to zero, are
    // cast.
    if (! value || std::abs (*value) > (double) std::numeric_limits<float>::max())
        return {};

    return (float) *value;
}
