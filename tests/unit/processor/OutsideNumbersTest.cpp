// Number texts from outside, through every reader that takes them: our number readers, the JSON screen, a state
// blob's parameter value, a preset file's values and the favourites file.

#include "AppDataTestFolder.h"
#include "ParameterValues.h"
#include "TestPrinting.h"

#include "Processor/FactoryPresets.h"
#include "Processor/FavouritesFile.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/NumberText.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UntrustedJson.h"
#include "Processor/UntrustedXml.h"
#include "Processor/UserPresets.h"
#include "Processor/Utf8Text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
// One number text and what every reader must make of it, so each test walks the same cases.
struct NumberCase
{
    const char* label;
    juce::String text;
    std::optional<double> decimal; // parseDecimalNumber; nothing: the reader's fallback
    juce::int64 integer;           // parseDecimalInteger
    const char* json;              // the member {"n": text} as JSON once screened; nullptr: the document fails
};

// Builds a run of count copies of one digit, used for texts hundreds of digits long.
juce::String digits (char digit, int count)
{
    return juce::String::repeatedString (juce::String::charToString (digit), count);
}

// Built once, on the first call, as a function-local static.
const std::vector<NumberCase>& numberCases()
{
    // The integer reader saturates here for digit runs too long to fit, e.g. "1" followed by 300
    // zeros.
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();

    // The decimal reader takes the whole trimmed text or nothing: it accepts "+0.5" and ".5" but
    // refuses trailing characters and gives nothing when the value leaves the double range. The
    // integer reader takes an optional minus and the leading digits and stops at the first other
    // character, e.g. "2.5e-1" gives 2 and "1.2.3" gives 1. The JSON screen follows JSON's own
    // grammar: "+0.5" and ".5" fail the document, integer text beyond the int range turns to null,
    // and "-0" is written back as "0".
    static const std::vector<NumberCase> cases = {
        { "plain", "0.25", 0.25, 0, "0.25" },
        { "integer", "7", 7.0, 7, "7" },
        { "minus", "-3", -3.0, -3, "-3" },
        { "minus zero", "-0", 0.0, 0, "0" },
        { "plus", "+0.5", 0.5, 0, nullptr },
        { "spaces around", "  0.75 ", 0.75, 0, "0.75" },
        { "exponent", "2.5e-1", 0.25, 2, "0.25" },
        { "capital exponent with sign", "1E+2", 100.0, 1, "100.0" },
        { "point without fraction", "5.", 5.0, 5, "5.0" },
        { "fraction without integer", ".5", 0.5, 0, nullptr },
        { "exponent with many digits", "0.3199e999928474426", std::nullopt, 0, "null" },
        { "huge exponent", "1e99999999999999999999", std::nullopt, 1, "null" },
        { "huge negative exponent", "-1e-99999999999999999999", std::nullopt, -1, "null" },
        { "zero with a huge exponent", "0e99999999999999999999", 0.0, 0, "0.0" },
        { "just beyond the double range", "1.8e308", std::nullopt, 1, "null" },
        { "just below the double range", "1e-400", std::nullopt, 1, "null" },
        { "hundreds of digits", "1" + digits ('0', 300), 1.0e300, int64Max, "null" },
        { "hundreds of digits before an exponent", "1" + digits ('0', 300) + "e-300", 1.0, int64Max, "1.0" },
        { "hundreds of leading zeros", digits ('0', 300) + "42", 42.0, 42, "42" },
        { "hundreds of fraction digits", "0.5" + digits ('0', 300), 0.5, 0, "0.5" },
        { "beyond the int range", "3000000000", 3.0e9, 3000000000, "null" },
        { "nan", "nan", std::nullopt, 0, nullptr },
        { "inf", "inf", std::nullopt, 0, nullptr },
        { "minus inf", "-inf", std::nullopt, 0, nullptr },
        { "hexadecimal", "0x1A", std::nullopt, 0, nullptr },
        { "empty", "", std::nullopt, 0, nullptr },
        { "blank", "   ", std::nullopt, 0, nullptr },
        { "trailing characters", "2.5x", std::nullopt, 2, nullptr },
        { "space after the sign", "- 5", std::nullopt, 0, nullptr },
        { "two points", "1.2.3", std::nullopt, 1, nullptr },
        { "exponent without digits", "1.5e", std::nullopt, 1, nullptr },
    };

    return cases;
}

// What a float parameter or preset value receives: the number when a float holds it.
std::optional<float> asFloat (std::optional<double> number)
{
    // A double beyond the float range counts as missing instead of becoming infinity: 3.0e9
    // passes, 1e300 does not.
    if (! number || std::abs (*number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    return (float) *number;
}

std::optional<juce::String> screenedMember (const juce::String& text)
{
    // The text becomes the value of member "n", so every number form is tested inside an otherwise
    // valid document. A refused document gives nothing; otherwise JUCE writes the value back in
    // one-line form.
    const auto root = parseUntrustedJson ("{\"n\": " + text + "}");
    return root ? std::optional<juce::String> (juce::JSON::toString ((*root)["n"], true)) : std::nullopt;
}

juce::MemoryBlock toBlob (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    // This produces the blob format a host passes to setStateInformation.
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// The state starts from a fresh processor's saved state, so every other parameter keeps its
// default and only the chosen parameter's raw value text changes.
void restoreWithParameterValue (Mivo1AudioProcessor& processor, const char* parameterId, const juce::String& text)
{
    juce::MemoryBlock saved;
    Mivo1AudioProcessor().getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == parameterId)
            child->setAttribute ("value", text);

    const auto blob = toBlob (*xml);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

std::optional<UserPresetData> parsePresetWithValues (const juce::String& text)
{
    // The same text goes into both the cutoff value and the preset value, so one case checks a
    // float value and the row index together.
    const auto xml = parseUntrustedXml ("<Mivo1Preset id=\"p1\" name=\"One\"><Params><P id=\"cutoff\" v=\"" + text +
                                        "\"/><P id=\"preset\" v=\"" + text + "\"/></Params></Mivo1Preset>");
    // EXPECT is used rather than ASSERT because this helper returns a value; a failed parse still
    // yields nothing.
    EXPECT_NE (xml, nullptr);
    return xml != nullptr ? parsePresetXml (*xml) : std::nullopt;
}
}

//==============================================================================
TEST (NumberText, ReadersGiveTheValueOrTheFallback)
{
    for (const auto& c : numberCases())
    {
        // Both readers run on every case; see the column rules above numberCases.
        EXPECT_EQ (parseDecimalNumber (c.text), c.decimal) << c.label;
        EXPECT_EQ (parseDecimalInteger (c.text), c.integer) << c.label;
    }

    // "-0" compares equal to 0.0 in the table, so its sign is checked on its own.
    EXPECT_TRUE (std::signbit (*parseDecimalNumber ("-0")));
    // The smallest subnormal double still reads as a number, while "1e-400" underflows and counts
    // as missing.
    EXPECT_EQ (parseDecimalNumber ("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
    // parseFloatNumber accepts 3.4e38, just under the float maximum, and refuses 3.5e38 just above
    // it.
    EXPECT_EQ (parseFloatNumber ("3.4e38"), 3.4e38f);
    EXPECT_EQ (parseFloatNumber ("3.5e38"), std::nullopt);
}

TEST (NumberText, JsonNumbersAreScreenedBeforeJuceReadsThem)
{
    for (const auto& c : numberCases())
    {
        const auto screened = screenedMember (c.text);
        // A case with no JSON expected must sink the whole document, not just the member.
        EXPECT_EQ (screened, c.json != nullptr ? std::optional<juce::String> (c.json) : std::nullopt) << c.label;
    }
}

TEST (NumberText, StateParameterValueFallsBackToTheDefault)
{
    for (const auto& c : numberCases())
    {
        Mivo1AudioProcessor processor;
        restoreWithParameterValue (processor, ParameterIds::cutoff, c.text);
        // Exactly one restore counted shows that a bad value does not reject the whole state.
        ASSERT_EQ (processor.getPatchControl().getStateRestoreCount(), 1) << c.label;

        const auto number = asFloat (c.decimal);
        // A readable number is clamped to 0..1, e.g. 7 gives 1 and -3 gives 0; anything else
        // leaves the default 0.5.
        const auto expected = number ? juce::jlimit (0.0f, 1.0f, *number) : 0.5f;
        EXPECT_FLOAT_EQ (ParameterValues::realValue (processor, ParameterIds::cutoff), expected) << c.label;
    }
}

TEST (NumberText, StateParameterValueNamedTwiceCountsOnlyTheFirst)
{
    // JUCE's XML parser keeps both attributes; the tree would read the first, and the second must not slip past
    // our reader either.
    const juce::String text = R"(<PARAMETERS productId="Mivo1"><PARAM id="cutoff" value="x" value="0.75"/>)"
                              R"(<PARAM id="density" value="0.25" value="0.9"/></PARAMETERS>)";
    juce::MemoryOutputStream blob;
    // The blob is laid out as getXmlFromBinary reads it: the "VC2!" magic, a byte count, then the
    // UTF-8 text and its terminating zero.
    blob.write ("VC2!", 4);
    // The extra 1 counts the zero byte written last.
    blob.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    blob << text;
    blob.writeByte (0);

    Mivo1AudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int) blob.getDataSize());
    ASSERT_EQ (processor.getPatchControl().getStateRestoreCount(), 1);
    // Cutoff's first value "x" is unreadable, so it gets the default 0.5 and never the 0.75;
    // density takes its first value 0.25, not 0.9.
    EXPECT_FLOAT_EQ (ParameterValues::realValue (processor, ParameterIds::cutoff), 0.5f);
    EXPECT_FLOAT_EQ (ParameterValues::realValue (processor, ParameterIds::density), 0.25f);
}

TEST (NumberText, PresetValueFallsBackToTheFactoryPresetAndIndexToZero)
{
    for (const auto& c : numberCases())
    {
        const auto preset = parsePresetWithValues (c.text);
        ASSERT_TRUE (preset.has_value()) << c.label;

        // Without "factoryId" the "preset" value names the row, and a cutoff read as missing is that row's.
        const auto index = c.decimal ? (int) std::nearbyint (juce::jlimit (0.0, 24.0, *c.decimal)) : 0;
        EXPECT_EQ (preset->presetIndex, index) << c.label;

        // A cutoff that is unreadable or beyond the float range takes the value from the row the
        // preset index chose.
        const auto expectedCutoff = asFloat (c.decimal).value_or (getFactoryPatch (index).values[6]);
        EXPECT_FLOAT_EQ (preset->values[6], expectedCutoff) << c.label;
    }
}

using NumberTextFiles = AppDataTest;

TEST_F (NumberTextFiles, FavouritesFileNumbersReadAsTheirTextOrAsMissing)
{
    ASSERT_TRUE (getAppDataFolder().createDirectory().wasOk());
    const auto file = getAppDataFolder().getChildFile ("favorites.json");

    for (const auto& c : numberCases())
    {
        // The same text serves as the version and as the second id, so both readers meet it.
        ASSERT_TRUE (file.replaceWithText ("{\"version\": " + c.text + ", \"ids\": [\"a\", " + c.text + "]}"));
        juce::StringArray ids;
        loadFavourites (ids);

        juce::StringArray expected;

        // The version's value never stops loading here: "a" comes back for every document that
        // passes the screen.
        if (c.json != nullptr)
            expected.add ("a");

        // A number id comes back as its screened text, e.g. "1E+2" as "100.0"; one screened to
        // null is dropped as missing.
        if (c.json != nullptr && juce::String (c.json) != "null")
            expected.add (c.json);

        EXPECT_EQ (ids, expected) << c.label;
    }
}

//==============================================================================
TEST (UntrustedJson, ScreensOnlyTheNumbersOfTheDocument)
{
    // Number-like text in strings of either quote stays as it is; whatever follows the root JUCE never reads.
    const auto root = parseUntrustedJson (R"({"a": "1e99999999999", "b": 'x\' -1.2.3 "', "c": [1, -2.5]} - 1e)");
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ ((*root)["a"].toString(), "1e99999999999");
    // In the single-quoted string the escaped single quote becomes a plain one and the double
    // quote is kept.
    EXPECT_EQ ((*root)["b"].toString(), "x' -1.2.3 \"");
    // Numbers inside an array keep their form in one-line output.
    EXPECT_EQ (juce::JSON::toString ((*root)["c"], true), "[1, -2.5]");
}

TEST (UntrustedJson, SurrogatePairEscapesReadAsOneCharacter)
{
    // The four strings are a proper pair, a pair whose first escape follows an escaped backslash,
    // the halves reversed, and a lone first half.
    const auto root = parseUntrustedJson (R"(["\uD83C\uDFB9", "\\uD83C\uDFB9", "\uDFB9\uD83C", "\uD83C"])");
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ ((*root)[0].toString(), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"));
    EXPECT_EQ ((*root)[1].toString(), juce::String::fromUTF8 ("\\uD83C\xed\xbe\xb9"))
        << "an escaped backslash starts no pair";
    EXPECT_EQ ((*root)[2].toString().length(), 2) << "halves in the wrong order stay as they are";
    EXPECT_EQ ((*root)[3].toString().length(), 1);
}

TEST (UntrustedJson, FailsForAnythingButAnObjectOrArrayReadSafely)
{
    // Builds depth opening brackets followed by as many closing ones.
    const auto nested = [] (int depth)
    { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };

    // 32 levels pass and 33 fail, so the depth limit lies between them.
    EXPECT_TRUE (parseUntrustedJson (nested (32)).has_value());
    // Brackets inside strings of either quote add no depth.
    EXPECT_TRUE (parseUntrustedJson ("[\"[[[[\", '{{{{']").has_value());
    // Multibyte UTF-8 in a key is accepted.
    EXPECT_TRUE (parseUntrustedJson (juce::String::fromUTF8 ("{\"\xc3\xa9\": 1}")).has_value());

    // Refused are: too deep, cut short, not JSON, empty, a scalar root (number, string, null), and
    // bytes after the root that are not well-formed UTF-8.
    for (const auto& text :
         { nested (33), juce::String ("[1, 2"), juce::String ("not json"), juce::String(), juce::String ("5"),
           juce::String ("\"text\""), juce::String ("null"), juce::String::fromUTF8 ("[1]\xc0\x80") })
        EXPECT_FALSE (parseUntrustedJson (text).has_value()) << text;
}

TEST (Utf8Text, OnlyWellFormedSequencesPass)
{
    // Each row is a byte string and whether isWellFormedUtf8 must accept it.
    const struct
    {
        const char* label;
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        { "ASCII", "plain", true },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { "the highest code point", "\xf4\x8f\xbf\xbf", true },
        { "overlong two bytes", "\xc0\x80", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "overlong four bytes", "\xf0\x80\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "above the highest code point", "\xf4\x90\x80\x80", false },
        { "a lead byte no sequence has", "\xf8\x88\x80\x80\x80", false },
        { "a continuation byte alone", "a\x80", false },
        { "a sequence cut short", "a\xe2\x82", false },
        { "a sequence interrupted", "\xe2\x28\xa1", false },
    };

    // The length comes from strlen, so no row can hold a zero byte.
    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedUtf8 (c.bytes, std::strlen (c.bytes)), c.wellFormed) << c.label;
}
