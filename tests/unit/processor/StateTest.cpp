/*
 * Tests how Mivo1AudioProcessor saves its state into a binary blob and restores it. The areas
 * covered are exact round trips, the blob's byte layout and attribute order, and the helpers that
 * parse hex masks, decimal integers and untrusted XML. They also cover fallbacks for single bad
 * attributes, acceptance or refusal of whole states, damaged or oversized blobs, and restores from
 * a thread other than the message thread. The helpers save and reload through getStateInformation
 * and setStateInformation, and they build edited or older-format states so that one attribute at a
 * time can be altered. getStateRestoreCount tells whether a restore was taken; it stays 0 when a
 * state is refused.
 */
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/NumberText.h"
#include "Processor/ParameterLayout.h"
#include "Processor/StateFormat.h"
#include "Processor/UntrustedXml.h"

#include "TestPrinting.h"

#include "ParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using ParameterValues::realValue;

namespace
{
// Wraps XML with JUCE's copyXmlToBinary, so that hand-altered states can be fed to
// setStateInformation as blobs.
juce::MemoryBlock toBlob (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

juce::MemoryBlock saveState (Mivo1AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Saves and unwraps in one step, for tests that inspect the saved attributes. JUCE's
// getXmlFromBinary returns null if the blob is not its binary XML.
std::unique_ptr<juce::XmlElement> savedXml (Mivo1AudioProcessor& processor)
{
    const auto blob = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

void restore (Mivo1AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A state written by a source processor showing factory preset 7 with a few edits.
std::unique_ptr<juce::XmlElement> editedState()
{
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (7);
    source.getPatchControl().setParameterValue (ParameterIds::density, 0.37f);
    // The edited scale 3 differs from row 7's scale 4, so ScaleAndDirectionAttributes can tell
    // whether the attribute or the preset won.
    source.getPatchModel().setAboveGridMask (0x1234567);
    source.getPatchModel().setScaleIndex (3);
    return savedXml (source);
}

// A state made only of parameter entries, as older versions wrote it; "preset" names factory row 13.
std::unique_ptr<juce::XmlElement> legacyState (const juce::StringArray& ids)
{
    // Ids absent from this map get 0.0, so an unknown id such as "Density" still yields a PARAM
    // entry.
    const std::map<juce::String, double> values = {
        { "division", 1 },  { "divisionModifier", 2 }, { "density", 0.25 }, { "leap", 0.5 },
        { "rhythm", 0.75 }, { "oscillator", 3 },       { "cutoff", 0.6 },   { "decay", 0.5 },
        { "seed", 4242 },   { "volume", 0.5 },         { "preset", 13 },
    };

    auto xml = std::make_unique<juce::XmlElement> ("PARAMETERS");

    // Each id yields one PARAM child, in the given order. A repeated id gives two children, which
    // the duplicate case in AcceptsOrIgnoresWholeStatesByIdentityAndSchema relies on.
    for (const auto& id : ids)
    {
        auto* param = xml->createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", values.count (id) != 0 ? values.at (id) : 0.0);
    }

    return xml;
}

// Every current parameter id, for comparison with the PARAM children of a saved state.
juce::StringArray allParameterIds()
{
    return juce::StringArray (ParameterIds::all, ParameterIds::numParameters);
}

// The parameters older versions had.
juce::StringArray legacyParameterIds()
{
    // Takes the first numLegacyParameters entries of ParameterIds::all, so the older parameters
    // are those at the front of that array.
    return juce::StringArray (ParameterIds::all, numLegacyParameters);
}

juce::StringArray legacyParameterIdsExcept (const char* missing)
{
    // removeString leaves the other ids in order; an id that is not in the list changes nothing.
    auto ids = legacyParameterIds();
    ids.removeString (missing);
    return ids;
}
}

//==============================================================================
TEST (StateRoundTrip, FreshProcessorGetsEverythingBack)
{
    // Touches every kind of state at once: parameters, both grid masks, direction, scale, a seed
    // above 2^24 and a user preset identity.
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (7);
    source.getPatchControl().setParameterValue (ParameterIds::density, 0.37f);
    source.getPatchControl().setParameterValue (ParameterIds::decay, 1.2f);
    source.getPatchControl().setParameterValue (ParameterIds::oscillator, 2.0f);
    source.getPatchModel().setAboveGridMask (0x1234567);
    source.getPatchModel().setBelowGridMask (0xabcdef1);
    source.getPatchModel().setGridDirection (1);
    source.getPatchModel().setScaleIndex (5);
    source.getPatchModel().setSeed (123456789);
    source.getPatchModel().setUserPresetIdentity ("3f2a", "Night Walk");
    const auto blob = saveState (source);

    Mivo1AudioProcessor target;
    restore (target, blob);

    // Exactly one restore must have been taken, not zero and not one per attribute.
    EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), 1);

    // Compares each parameter's real value, so a parameter missed by save or restore fails with
    // its own id.
    for (auto* id : ParameterIds::all)
        EXPECT_EQ (realValue (target, id), realValue (source, id)) << id;

    EXPECT_EQ (target.getPatchModel().getAboveGridMask(), 0x1234567u);
    EXPECT_EQ (target.getPatchModel().getBelowGridMask(), 0xabcdef1u);
    EXPECT_EQ (target.getPatchModel().getGridDirection(), 1);
    EXPECT_EQ (target.getPatchModel().getScaleIndex(), 5);
    // The preset index comes back and is also what the host sees as the current program.
    EXPECT_EQ (target.getPatchModel().getCurrentPresetIndex(), 7);
    EXPECT_EQ (target.getCurrentProgram(), 7);
    // Above 2^24 the parameter's float cannot hold the seed; the state's own attribute keeps it exact.
    EXPECT_EQ (target.getPatchModel().getSeed(), 123456789);

    juce::String id, name;
    EXPECT_TRUE (target.getPatchModel().getUserPresetIdentity (id, name));
    EXPECT_EQ (id, "3f2a");
    EXPECT_EQ (name, "Night Walk");

    // Saving the restored processor must give identical bytes, so nothing is lost, reordered or
    // reformatted on the way through.
    EXPECT_EQ (saveState (target), blob);
}

TEST (StateRoundTrip, SavingAfterARestoreWritesOnlyTheCurrentIdentity)
{
    Mivo1AudioProcessor source;
    source.getPatchModel().setUserPresetIdentity ("3f2a", "Night Walk");

    Mivo1AudioProcessor target;
    restore (target, saveState (source));
    // The save must follow the model's current, cleared identity rather than what the restored
    // state carried.
    target.getPatchModel().setUserPresetIdentity ({}, {});

    const auto xml = savedXml (target);
    EXPECT_FALSE (xml->hasAttribute ("userPresetId"));
    EXPECT_FALSE (xml->hasAttribute ("userPresetName"));
}

//==============================================================================
TEST (StateBlob, LayoutIsMagicLengthSingleLineXmlAndTrailingZero)
{
    Mivo1AudioProcessor processor;
    processor.getPatchModel().setUserPresetIdentity ("id-1", "Name");
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());

    // The blob needs at least 8 header bytes (a four-byte magic and a four-byte length) plus the
    // trailing zero.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field is little-endian and equals the blob size minus the 8 header bytes and the
    // trailing zero; a 1000-byte blob would read 991.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (blob.getSize() - 9));
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text runs from byte 8 up to, but not including, the trailing zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // No carriage return or line feed appears anywhere, so the whole document is a single line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");

    // The whole ordered list is compared, so adding, dropping or moving one attribute fails here.
    const juce::StringArray expectedOrder{ "productId",     "stateSchema",   "gridSchema",   "gridBits",
                                           "gridBitsBelow", "gridDirection", "scale",        "presetIndex",
                                           "presetId",      "seed",          "userPresetId", "userPresetName" };
    juce::StringArray order;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        order.add (xml->getAttributeName (i));

    EXPECT_EQ (order, expectedOrder);
    EXPECT_EQ (xml->getStringAttribute ("productId"), "Mivo1");
    EXPECT_EQ (xml->getStringAttribute ("stateSchema"), "5");
    EXPECT_EQ (xml->getStringAttribute ("gridSchema"), "1");
    // A fresh processor sits on the default factory preset, and presetId names it.
    EXPECT_EQ (xml->getStringAttribute ("presetId"), "factory.default");

    juce::StringArray childIds;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value"));
        childIds.add (child->getStringAttribute ("id"));
    }

    // Both lists are sorted before comparing, so the PARAM children may come in any order, but
    // each parameter must appear exactly once.
    childIds.sort (false);
    auto expectedIds = allParameterIds();
    expectedIds.sort (false);
    EXPECT_EQ (childIds, expectedIds);
}

TEST (StateBlob, GridBitsAreLowerCaseHexWithoutLeadingZeros)
{
    // The expected texts show what the saved mask looks like. Its lowest bit is always set, so
    // 0xABC is written as abd and 0 as 1. Only the low 49 bits are kept, so all ones become a 1
    // followed by twelve f digits.
    const struct
    {
        PadMask mask;
        const char* text;
    } cases[] = { { 1, "1" }, { ~PadMask (0), "1ffffffffffff" }, { 0xABC, "abd" }, { 0, "1" } };

    Mivo1AudioProcessor processor;

    for (const auto& c : cases)
    {
        // Both masks get the same value, so the same text is expected in each attribute.
        processor.getPatchModel().setAboveGridMask (c.mask);
        processor.getPatchModel().setBelowGridMask (c.mask);
        const auto xml = savedXml (processor);
        EXPECT_EQ (xml->getStringAttribute ("gridBits"), c.text);
        EXPECT_EQ (xml->getStringAttribute ("gridBitsBelow"), c.text);
    }
}

//==============================================================================
TEST (StateFormat, ParseHexMask)
{
    // Accepted are surrounding blanks, one 0x or 0X prefix, mixed case and up to 16 digits,
    // leading zeros included. Refused are 17 digits, empty or blank text, a bare prefix, non-hex
    // characters, a sign, a second prefix and inner blanks.
    const struct
    {
        const char* text;
        bool accepted;
        PadMask mask;
    } cases[] = {
        { "1ff", true, 0x1ff },
        { "  0X1FF  ", true, 0x1ff },
        { "0xabcDEF", true, 0xabcdef },
        { "ffffffffffffffff", true, ~PadMask (0) },
        { "0x0000000000000001", true, 1 },
        { "12345678901234567", false, 0 },
        { "", false, 0 },
        { "   ", false, 0 },
        { "0x", false, 0 },
        { "12g", false, 0 },
        { "-1", false, 0 },
        { "0x0x1", false, 0 },
        { "1 2", false, 0 },
    };

    for (const auto& c : cases)
    {
        // 0x5555 is a sentinel: a refused text must leave the output untouched, so the sentinel is
        // expected back.
        PadMask mask = 0x5555;
        EXPECT_EQ (parseHexMask (c.text, mask), c.accepted) << c.text;
        EXPECT_EQ (mask, c.accepted ? c.mask : PadMask (0x5555)) << c.text;
    }
}

// Only the verdict is checked: a non-null result from parseUntrustedXml means accepted. Depth 64
// passes and 65 fails. References must end in ';' and numeric ones must be short. Attribute values
// need quotes. Tag names must be ASCII while values need not be, and closing tags may not
// outnumber opening ones.
TEST (StateFormat, UntrustedXmlIsReadOnlyWhenItsMarkupIsPlainAndShallow)
{
    // Builds depth nested a elements, so nested(64) is 64 levels deep.
    const auto nested = [] (int depth)
    { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); };

    Mivo1AudioProcessor processor;
    // Quotes, angle brackets, ampersands and comment markers in the identity must be escaped by
    // the writer well enough that the plug-in's own saved state is still accepted.
    processor.getPatchModel().setUserPresetIdentity ("id\"<&>'", "Name </a> &amp; <!-- -->");

    const struct
    {
        const char* label;
        juce::String text;
        bool accepted;
    } cases[] = {
        { "the plug-in's own state", savedXml (processor)->toString(), true },
        { "comments, CDATA, references and markup characters in values",
          "<?xml version=\"1.0\"?>\n<!-- <a> </b> --><r a='\">/>' b = \"&lt;&#x41;&#65;&QUOT;\">"
          "x &gt; y<![CDATA[</r></r>]]><c/></r>",
          true },
        { "nesting as deep as allowed", nested (64), true },
        { "nesting one level deeper", nested (65), false },
        { "a reference JUCE reads up to some later ';'", R"(<r a="&q"/></r>;">)", false },
        { "a reference in text without ';'", "<r>AT&T</r>", false },
        { "a numeric reference that is too long", "<r>&#1234567890123;</r>", false },
        { "a value without quotes", "<r a=1/>", false },
        { "a quote where a name belongs", R"(<r "<a>"/>)", false },
        { "a comment inside a tag", "<r <!-- x -->/>", false },
        { "an unterminated comment", "<r/><!-- ", false },
        { "a tag name outside ASCII", juce::String (juce::CharPointer_UTF8 ("<r\xc3\xa9/>")), false },
        { "a value outside ASCII", juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"/>"), true },
        { "an overlong zero after the root, where JUCE's strings stop counting",
          juce::String::fromUTF8 ("<r/>\xc0\x80"), false },
        { "more closing tags than opening ones", "<r></r></r>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.accepted) << c.label;
}

// Leading blanks and one sign are skipped, and digits are read up to the first other character. A
// text without a digit right after the optional sign gives 0, and overflow clamps to the int64
// limits instead of wrapping.
TEST (StateFormat, DecimalIntegersStopAtTheFirstOtherCharacterAndSaturate)
{
    const struct
    {
        const char* text;
        juce::int64 value;
    } cases[] = {
        { "42", 42 },
        { "  -17xyz", -17 },
        { "+8", 8 },
        { "abc", 0 },
        { "", 0 },
        { "- 3", 0 },
        { "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999999", std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseDecimalInteger (c.text), c.value) << c.text;
}

//==============================================================================
TEST (StateRestore, PresetIdWinsOverPresetIndex)
{
    // A known presetId, matched without regard to case, sets the row: vault is 20 and drift is 5.
    // An unknown or missing presetId leaves presetIndex in charge. That index is clamped, so 99
    // becomes 24 and -4 becomes 0.
    const struct
    {
        const char* presetId;
        const char* presetIndex;
        int expected;
    } cases[] = {
        { "factory.vault", "3", 20 }, { "FACTORY.DRIFT", "3", 5 }, { "factory.nothing", "3", 3 },
        { nullptr, "99", 24 },        { nullptr, "-4", 0 },
    };

    for (const auto& c : cases)
    {
        auto xml = editedState();
        // Removed first, so that a null presetId leaves the state with no presetId attribute at
        // all.
        xml->removeAttribute ("presetId");

        if (c.presetId != nullptr)
            xml->setAttribute ("presetId", c.presetId);

        xml->setAttribute ("presetIndex", c.presetIndex);

        Mivo1AudioProcessor target;
        restore (target, toBlob (*xml));
        EXPECT_EQ (target.getPatchModel().getCurrentPresetIndex(), c.expected) << c.presetIndex;
        EXPECT_EQ (target.getCurrentProgram(), c.expected) << c.presetIndex;
    }
}

TEST (StateRestore, MalformedGridBitsFallBackToThePresetsMaps)
{
    // Every case sets presetId to factory.vault, so a refused or missing gridBits falls back to
    // row 20's maps in stored form.
    const auto vaultAbove = PadMasks::toStoredForm (getFactoryPresetAboveMask (20));
    const auto vaultBelow = PadMasks::toStoredForm (getFactoryPresetBelowMask (20));

    // 1fe is read but comes back as 1ff, and sixteen f digits give PadMasks::allPads. Any text
    // that parseHexMask refuses, and a missing attribute, falls back to the preset's maps.
    const struct
    {
        const char* text; // nullptr: attribute missing
        PadMask above, below;
    } cases[] = {
        { "  0X1FF ", 0x1ff, 0x1ff },
        { "ffffffffffffffff", PadMasks::allPads, PadMasks::allPads },
        { "1fe", 0x1ff, 0x1ff },
        { "12345678901234567", vaultAbove, vaultBelow },
        { "", vaultAbove, vaultBelow },
        { "12z", vaultAbove, vaultBelow },
        { nullptr, vaultAbove, vaultBelow },
    };

    for (const auto& c : cases)
    {
        auto xml = editedState();
        xml->setAttribute ("presetId", "factory.vault");
        // Both attributes are removed and set again only when the case has text, so nullptr tests
        // the missing attribute.
        xml->removeAttribute ("gridBits");
        xml->removeAttribute ("gridBitsBelow");

        if (c.text != nullptr)
        {
            xml->setAttribute ("gridBits", c.text);
            xml->setAttribute ("gridBitsBelow", c.text);
        }

        Mivo1AudioProcessor target;
        restore (target, toBlob (*xml));
        // ASSERT rather than EXPECT, because the mask checks mean nothing if the whole state was
        // refused; a bad gridBits alone must not cause a refusal.
        ASSERT_EQ (target.getPatchControl().getStateRestoreCount(), 1);
        EXPECT_EQ (target.getPatchModel().getAboveGridMask(), c.above) << (c.text != nullptr ? c.text : "missing");
        EXPECT_EQ (target.getPatchModel().getBelowGridMask(), c.below) << (c.text != nullptr ? c.text : "missing");
    }
}

TEST (StateRestore, ScaleAndDirectionAttributes)
{
    // Scale 12 is cut to 7, -3 gives 0 and unparsable text reads as 0. A missing scale takes row
    // 7's scale 4 only when the target's scale is 0, and otherwise keeps the target's own, here 6.
    // Any nonzero direction, such as 7, becomes 1, and a missing direction gives 0.
    const struct
    {
        const char* attribute;
        const char* text; // nullptr: attribute missing
        int currentScale;
        int expectedScale, expectedDirection;
    } cases[] = {
        // The edited state says scale 3 and direction 0; its factory row 7 has scale 4.
        { "scale", "12", 0, 7, 0 },        { "scale", "-3", 0, 0, 0 },        { "scale", "abc", 2, 0, 0 },
        { "scale", nullptr, 0, 4, 0 },     { "scale", nullptr, 6, 6, 0 },     { "gridDirection", "1", 0, 3, 1 },
        { "gridDirection", "7", 0, 3, 1 }, { "gridDirection", "0", 0, 3, 0 }, { "gridDirection", nullptr, 0, 3, 0 },
    };

    for (const auto& c : cases)
    {
        auto xml = editedState();
        xml->removeAttribute (c.attribute);

        if (c.text != nullptr)
            xml->setAttribute (c.attribute, c.text);

        Mivo1AudioProcessor target;
        // The target's scale before the restore decides the missing-scale cases, so it is set
        // first.
        target.getPatchModel().setScaleIndex (c.currentScale);
        restore (target, toBlob (*xml));

        const auto label = juce::String (c.attribute) + "=" + (c.text != nullptr ? c.text : "missing");
        ASSERT_EQ (target.getPatchControl().getStateRestoreCount(), 1) << label;
        EXPECT_EQ (target.getPatchModel().getScaleIndex(), c.expectedScale) << label;
        EXPECT_EQ (target.getPatchModel().getGridDirection(), c.expectedDirection) << label;
    }
}

TEST (StateRestore, SeedAttributeOutsideTheRangeKeepsTheSeedOfTheRestoredParameter)
{
    // Restores the edited state, with its seed attribute replaced or removed, into a target whose
    // seed is 777, and returns the seed afterwards. A result of 777 would mean no seed was
    // restored at all.
    const auto restoredSeed = [] (const char* text)
    {
        auto xml = editedState();
        xml->removeAttribute ("seed");

        if (text != nullptr)
            xml->setAttribute ("seed", text);

        Mivo1AudioProcessor target;
        target.getPatchModel().setSeed (777);
        restore (target, toBlob (*xml));
        return target.getPatchModel().getSeed();
    };

    // Above 2^24 the parameter's float rounds the seed of row 7 (104395301); the attribute keeps it exact.
    const auto fromParameter = restoredSeed (nullptr);
    EXPECT_NE (fromParameter, 777);
    // Between 2^26 and 2^27 neighbouring floats are 8 apart, so the rounded seed lies within 8 of
    // 104395301.
    EXPECT_NEAR (fromParameter, 104395301, 8);

    EXPECT_EQ (restoredSeed ("104395301"), 104395301);
    EXPECT_EQ (restoredSeed ("42"), 42);

    // Zero, negatives, 1000000000 and non-numbers are refused. Each leaves the seed taken from the
    // parameter, not the target's 777.
    for (auto* outside : { "0", "-5", "1000000000", "abc" })
        EXPECT_EQ (restoredSeed (outside), fromParameter) << outside;
}

TEST (StateRestore, NonFiniteParameterValueFallsBackToTheDefault)
{
    auto xml = editedState();

    // Finds the cutoff PARAM and gives it a value that reads as NaN.
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == ParameterIds::cutoff)
            child->setAttribute ("value", "nan");

    Mivo1AudioProcessor target;
    restore (target, toBlob (*xml));
    ASSERT_EQ (target.getPatchControl().getStateRestoreCount(), 1);
    // Only the non-finite value falls back to its default of 0.5. Density, read from the same
    // state, keeps its edit, which shows the state as a whole was accepted.
    EXPECT_FLOAT_EQ (realValue (target, ParameterIds::cutoff), 0.5f);
    EXPECT_FLOAT_EQ (realValue (target, ParameterIds::density), 0.37f);
}

//==============================================================================
TEST (StateRestore, AcceptsOrIgnoresWholeStatesByIdentityAndSchema)
{
    // For current states, productId and the root tag compare without case; schema 6 and negative
    // schemas are refused while 4 is taken. Older states need all eleven ids, except that
    // divisionModifier may be missing. Each id must appear once, spelled exactly, in a PARAM child
    // whose tag may be any case. A state with no children is refused.
    const struct
    {
        const char* label;
        std::function<std::unique_ptr<juce::XmlElement>()> make;
        bool accepted;
    } cases[] = {
        { "current state", [] { return editedState(); }, true },
        { "product id in capitals",
          []
          {
              auto xml = editedState();
              xml->setAttribute ("productId", "MIVO1");
              return xml;
          },
          true },
        { "another product",
          []
          {
              auto xml = editedState();
              xml->setAttribute ("productId", "Mivo2");
              return xml;
          },
          false },
        { "schema 6",
          []
          {
              auto xml = editedState();
              xml->setAttribute ("stateSchema", "6");
              return xml;
          },
          false },
        { "schema -1",
          []
          {
              auto xml = editedState();
              xml->setAttribute ("stateSchema", "-1");
              return xml;
          },
          false },
        { "schema 4",
          []
          {
              auto xml = editedState();
              xml->setAttribute ("stateSchema", "4");
              return xml;
          },
          true },
        { "other root tag",
          []
          {
              auto xml = editedState();
              xml->setTagName ("SETTINGS");
              return xml;
          },
          false },
        { "root tag in lower case",
          []
          {
              auto xml = editedState();
              xml->setTagName ("parameters");
              return xml;
          },
          true },
        { "older: all eleven parameters", [] { return legacyState (legacyParameterIds()); }, true },
        { "older: without divisionModifier", [] { return legacyState (legacyParameterIdsExcept ("divisionModifier")); },
          true },
        { "older: without seed", [] { return legacyState (legacyParameterIdsExcept ("seed")); }, false },
        { "older: a parameter twice",
          []
          {
              auto ids = legacyParameterIds();
              ids.add ("leap");
              return legacyState (ids);
          },
          false },
        { "older: unknown id",
          []
          {
              auto ids = legacyParameterIdsExcept ("divisionModifier");
              ids.add ("Density");
              return legacyState (ids);
          },
          false },
        { "older: another child tag",
          []
          {
              auto xml = legacyState (legacyParameterIds());
              xml->getChildElement (3)->setTagName ("VALUE");
              return xml;
          },
          false },
        { "older: lower-case PARAM tags",
          []
          {
              auto xml = legacyState (legacyParameterIds());

              for (auto* child : xml->getChildIterator())
                  child->setTagName ("param");

              return xml;
          },
          true },
        { "older: no children", [] { return legacyState (juce::StringArray()); }, false },
    };

    for (const auto& c : cases)
    {
        Mivo1AudioProcessor target;
        // Read before the restore, so that a refused state can be shown to change no parameter.
        const auto densityBefore = realValue (target, ParameterIds::density);
        restore (target, toBlob (*c.make()));

        EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), c.accepted ? 1 : 0) << c.label;

        // A refused state must leave the processor as it was created: density unchanged and preset
        // index still 0.
        if (! c.accepted)
        {
            EXPECT_EQ (realValue (target, ParameterIds::density), densityBefore) << c.label;
            EXPECT_EQ (target.getPatchModel().getCurrentPresetIndex(), 0) << c.label;
        }
    }
}

TEST (StateRestore, OlderStateTakesPresetMapsAndScaleFromItsPresetParameter)
{
    Mivo1AudioProcessor target;
    // The preset value 13 selects factory row 13, whose stored maps and scale fill in what the
    // older format lacks. The direction defaults to 0, and the seed 4242 comes from the parameter.
    restore (target, toBlob (*legacyState (legacyParameterIds())));

    ASSERT_EQ (target.getPatchControl().getStateRestoreCount(), 1);
    EXPECT_EQ (target.getPatchModel().getCurrentPresetIndex(), 13);
    EXPECT_EQ (target.getCurrentProgram(), 13);
    EXPECT_EQ (target.getPatchModel().getAboveGridMask(), PadMasks::toStoredForm (getFactoryPresetAboveMask (13)));
    EXPECT_EQ (target.getPatchModel().getBelowGridMask(), PadMasks::toStoredForm (getFactoryPresetBelowMask (13)));
    EXPECT_EQ (target.getPatchModel().getScaleIndex(), getFactoryPreset (13).scale);
    EXPECT_EQ (target.getPatchModel().getGridDirection(), 0);
    EXPECT_EQ (target.getPatchModel().getSeed(), 4242);
    EXPECT_FLOAT_EQ (realValue (target, ParameterIds::rhythm), 0.75f);
    EXPECT_FLOAT_EQ (realValue (target, ParameterIds::oscillator), 3.0f);

    // A target whose scale is already nonzero keeps it, just as with a missing scale attribute in
    // a current state.
    Mivo1AudioProcessor withScale;
    withScale.getPatchModel().setScaleIndex (2);
    restore (withScale, toBlob (*legacyState (legacyParameterIds())));
    EXPECT_EQ (withScale.getPatchModel().getScaleIndex(), 2);
}

TEST (StateRestore, IgnoresDamagedBlobs)
{
    const auto good = toBlob (*editedState());

    // Copies the good blob and overwrites bytes 4 to 7, the length field, with the given value in
    // little-endian order on any host.
    const auto withLength = [&good] (juce::uint32 length)
    {
        auto blob = good;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
        blob.copyFrom (&littleEndian, 4, 4);
        return blob;
    };

    // Keeps only the first size bytes of the good blob.
    const auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // JUCE's parser would read past the end of such text.
    auto invalidUtf8 = withLength (200);
    // Bytes 200 to 207 are the last eight of the 200 text bytes that the length now claims, which
    // run from byte 8 to byte 207.
    std::memset (static_cast<char*> (invalidUtf8.getData()) + 200, 0xff, 8);

    // Builds a blob around raw text without going through XmlElement, so text that XmlElement
    // could never write can still be fed in. The blob holds a leading int, the UTF-8 byte count
    // plus one, the text and a zero byte.
    const auto textBlob = [] (const juce::String& text)
    {
        juce::MemoryOutputStream blob;
        blob.writeInt (0x21324356);
        blob.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        blob << text;
        blob.writeByte (0);
        return blob.getMemoryBlock();
    };

    // JUCE's parser would loop for ever on the first and exhaust the stack on the second.
    const auto instruction = textBlob ("<PARAMETERS productId=\"Mivo1\"><?pi?>x</PARAMETERS>");
    const auto deepNesting =
        textBlob ("<PARAMETERS productId=\"Mivo1\">" + juce::String::repeatedString ("<a>", 300000));

    // Seeded with 17, so the bytes are the same on every run. The first four bytes are then set to
    // the magic, so the blob gets past that check.
    juce::MemoryBlock randomBytes (4096);
    juce::Random random (17);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    randomBytes.copyFrom ("VC2!", 0, 4);

    // A length field larger than the blob is still accepted. A zero length, a length with the top
    // bit set, a blob ending in the header or inside the text, invalid UTF-8 and markup that
    // JUCE's parser cannot survive are all refused.
    const struct
    {
        const char* label;
        juce::MemoryBlock blob;
        bool accepted;
    } cases[] = {
        { "intact", good, true },
        { "length larger than the blob", withLength (0x7fffffff), true },
        { "wrong magic", wrongMagic, false },
        { "zero length", withLength (0), false },
        { "negative length", withLength (0x80000000u), false },
        { "magic only", truncated (8), false },
        { "cut inside the XML", truncated (good.getSize() / 2), false },
        { "random bytes after the magic", randomBytes, false },
        { "text that is not UTF-8", invalidUtf8, false },
        { "processing instruction between elements", instruction, false },
        { "elements nested far deeper than any state", deepNesting, false },
    };

    for (const auto& c : cases)
    {
        Mivo1AudioProcessor target;
        restore (target, c.blob);
        EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), c.accepted ? 1 : 0) << c.label;
    }
}

TEST (StateRestore, BlobsOverOneMebibyteAreIgnored)
{
    // 2^20 bytes, counted over the whole blob including the header and the trailing zero.
    constexpr size_t limit = 1048576;

    // Measures the blob with an empty note, then pads the note with one-byte x characters to reach
    // exactly size bytes. With a base of, say, 900 bytes and size 1048576, it adds 1047676 of
    // them.
    const auto blobOfSize = [] (size_t size)
    {
        auto xml = editedState();
        xml->setAttribute ("note", juce::String());
        const auto baseSize = toBlob (*xml).getSize();
        xml->setAttribute ("note", juce::String::repeatedString ("x", (int) (size - baseSize)));
        return toBlob (*xml);
    };

    const auto atLimit = blobOfSize (limit);
    const auto overLimit = blobOfSize (limit + 1);
    ASSERT_EQ (atLimit.getSize(), limit);
    ASSERT_EQ (overLimit.getSize(), limit + 1);

    Mivo1AudioProcessor target;
    // The over-limit blob goes first; restoring the good one first would leave the count at 1
    // whatever the larger blob did.
    restore (target, overLimit);
    EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), 0);
    restore (target, atLimit);
    EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), 1);
}

//==============================================================================
TEST (StateRestore, HostThreadRestoresAreInPlaceWhenTheCallReturns)
{
    // Two states that differ in preset and seed, both saved with the user preset identity set.
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (5);
    source.getPatchControl().setParameterValue (ParameterIds::density, 0.37f);
    source.getPatchModel().setAboveGridMask (0x1234567);
    source.getPatchModel().setUserPresetIdentity ("3f2a", "Night Walk");
    const auto first = saveState (source);
    source.getPatchControl().forceLoadFactoryPreset (9);
    source.getPatchModel().setSeed (777);
    const auto second = saveState (source);

    // What the host thread reads as soon as each call returns, while the message thread goes on with its loop.
    Mivo1AudioProcessor target;
    std::vector<juce::MemoryBlock> seen;
    std::vector<int> restores;
    std::atomic<bool> done{ false };
    // The host thread restores each blob and at once reads the restore count and a fresh save, so
    // any work deferred to the message thread would show up as a stale result.
    std::thread host (
        [&]
        {
            for (const auto* blob : { &first, &second })
            {
                restore (target, *blob);
                restores.push_back (target.getPatchControl().getStateRestoreCount());
                seen.push_back (saveState (target));
            }

            done = true;
        });

    // The main thread acts as the message thread, pumping its queue in 5 ms slices until the host
    // thread is done.
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    host.join();
    EXPECT_EQ (restores, (std::vector<int>{ 1, 2 }));
    ASSERT_EQ (seen.size(), 2u);
    // Byte-equal saves show that each restore was complete when setStateInformation returned.
    EXPECT_EQ (seen[0], first);
    EXPECT_EQ (seen[1], second);
    EXPECT_EQ (target.getCurrentProgram(), 9);
}

// A host's thread restores while the message thread is blocked (it may be waiting for that very thread): each
// restore is in place when the call returns.
TEST (StateRestore, HostThreadRestoresOnABlockedMessageThreadAreInPlaceWhenTheCallReturns)
{
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (5);
    const auto first = saveState (source);
    source.getPatchControl().forceLoadFactoryPreset (9);
    const auto second = saveState (source);

    Mivo1AudioProcessor target;
    std::vector<int> presetsSeen;
    std::thread host (
        [&]
        {
            for (const auto* blob : { &first, &second })
            {
                restore (target, *blob);
                presetsSeen.push_back (target.getPatchModel().getCurrentPresetIndex());
            }
        });
    // Joining at once keeps the message thread blocked for the whole run, so nothing posted to it
    // could run before the host thread's checks.
    host.join();

    EXPECT_EQ (presetsSeen, (std::vector<int>{ 5, 9 }));
    EXPECT_EQ (target.getPatchControl().getStateRestoreCount(), 2);
    EXPECT_EQ (saveState (target), second);
}
