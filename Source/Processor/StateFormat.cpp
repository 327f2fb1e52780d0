/*
 * Turns a PatchState into the saved-state blob and back. Writing stamps the plug-in's attributes,
 * then one PARAM entry per parameter in id order. Reading checks the header, UTF-8, tag, product
 * and schema before taking any value. It then starts from the current patch and applies the
 * entries. After that the attributes override the preset index, scale, masks, direction and seed.
 * A state without a productId is read only when it matches the legacy parameter set exactly.
 */
#include "Processor/StateFormat.h"

#include "Processor/FactoryPresets.h"
#include "Processor/NumberText.h"
#include "Processor/UntrustedXml.h"
#include "Processor/Utf8Text.h"

#include <cstring>
#include <limits>

namespace
{
constexpr const char* stateTreeType = "PARAMETERS";
constexpr const char* entryTag = "PARAM";
constexpr const char* productId = "Mivo1";
// A state whose schema is above this number is refused when read; a state with no schema attribute
// is still read.
constexpr int stateSchema = 5;
constexpr int gridSchema = 1;

juce::String toHex (PadMask mask)
{
    return juce::String::toHexString ((juce::int64) mask);
}

// The parameters in the order JUCE's parameter tree keeps its entries: by id.
juce::StringArray getEntryOrder()
{
    juce::StringArray ids (ParameterIds::all, ParameterIds::numParameters);
    // sort(false) is case-sensitive, so ids order by character code, with upper-case letters
    // before lower-case.
    ids.sort (false);
    return ids;
}

// Where a parameter's value stands among the preset values; -1 for "preset" and ids that are none.
int findPresetValue (const juce::String& id)
{
    for (int k = 0; k < ParameterIds::numPresetParameters; ++k)
        if (id == ParameterIds::presetParameters[k])
            return k;

    return -1;
}

double getEntryValue (const PatchState& patch, const juce::String& id)
{
    // The "preset" entry holds the factory preset index rather than one of the preset values.
    if (id == ParameterIds::preset)
        return patch.presetIndex;

    const auto value = patch.values[(size_t) findPresetValue (id)];
    // At the top of its range the seed parameter's float holds 1000000000; the entry keeps to the seed's range.
    return id == ParameterIds::seed ? (double) seedFromParameterValue (value) : (double) value;
}

void addEntries (juce::XmlElement& xml, const PatchState& patch)
{
    for (const auto& id : getEntryOrder())
    {
        auto* entry = xml.createNewChildElement (entryTag);
        entry->setAttribute ("id", id);
        // Written as the parameter tree writes a value, so that states keep their bytes.
        entry->setAttribute ("value", juce::var (getEntryValue (patch, id)).toString());
    }
}

void addAttributes (juce::XmlElement& xml, const PatchState& patch)
{
    xml.setAttribute ("productId", productId);
    xml.setAttribute ("stateSchema", stateSchema);
    xml.setAttribute ("gridSchema", gridSchema);
    xml.setAttribute ("gridBits", toHex (patch.aboveMask));
    xml.setAttribute ("gridBitsBelow", toHex (patch.belowMask));
    xml.setAttribute ("gridDirection", patch.direction);
    xml.setAttribute ("scale", patch.scale);
    xml.setAttribute ("presetIndex", patch.presetIndex);
    // The id is written from the index after clampPresetIndex, and reading prefers it over
    // presetIndex.
    xml.setAttribute ("presetId", getFactoryPresetId (clampPresetIndex (patch.presetIndex)));
    xml.setAttribute ("seed", patch.seed);

    // Identity attributes are written only for a user preset; reading takes absent ones as empty
    // strings, so a factory patch comes back with no identity.
    if (patch.userPresetId.isNotEmpty())
    {
        xml.setAttribute ("userPresetId", patch.userPresetId);
        xml.setAttribute ("userPresetName", patch.userPresetName);
    }
}

bool isStateOfThisPlugin (const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (stateTreeType))
        return false;

    // A different productId refuses the state. A missing one is accepted only when the children
    // look like the legacy parameter set.
    if (xml.hasAttribute ("productId"))
    {
        if (! xml.getStringAttribute ("productId").equalsIgnoreCase (productId))
            return false;
    }
    else if (! isLegacyParameterState (xml))
    {
        return false;
    }

    if (! xml.hasAttribute ("stateSchema"))
        return true;

    // A schema newer than this code's is refused rather than read in part.
    const auto schema = parseDecimalInteger (xml.getStringAttribute ("stateSchema"));
    return schema >= 0 && schema <= stateSchema;
}

// The seed as the restored parameter leaves it: a change within the parameter's float precision is no change.
int seedOfRestoredParameter (float value, int current)
{
    const auto restored = seedFromParameterValue (value);
    // Up to 16777216 (2^24) a float holds every integer, so the tolerance is 0. Above that it is
    // current / 8388608, at least 1. For current 100000000 the tolerance is 11, so a restored
    // 100000008 keeps 100000000, while 100000020 replaces it.
    const auto tolerance = current <= 16777216 ? 0 : juce::jmax (1, current / 8388608);
    return std::abs (restored - current) > tolerance ? restored : current;
}

// The entries' values, as the parameter tree would take them: an entry names its parameter by "id", whatever its
// tag, the last entry of a parameter counts, and a value that is missing or no number a float holds (garbage, NaN,
// infinity) falls back to the parameter's default. The first "value" counts when an entry names it twice.
void readEntries (const juce::XmlElement& xml, PatchState& patch, const PatchState& defaults, int currentSeed)
{
    // Every child is read whatever its tag; children whose id is neither "preset" nor a preset
    // value are skipped.
    for (auto* entry : xml.getChildIterator())
    {
        const auto id = entry->getStringAttribute ("id");
        const auto text =
            entry->hasAttribute ("value") ? std::optional (entry->getStringAttribute ("value")) : std::nullopt;
        const auto number = text ? parseFloatNumber (*text) : std::nullopt;

        if (id == ParameterIds::preset)
        {
            const auto value = number.value_or ((float) defaults.presetIndex);
            // The value is limited to 0..24 before rounding, then bounded to the factory table;
            // for example 3.6 becomes 4 and -2 becomes 0.
            patch.presetIndex = clampPresetIndex (juce::roundToInt (juce::jlimit (0.0f, 24.0f, value)));
        }
        else if (const auto k = findPresetValue (id); k >= 0)
        {
            patch.values[(size_t) k] = number.value_or (defaults.values[(size_t) k]);

            // The exact seed changes only when the restored float differs from currentSeed beyond
            // float precision; a valid seed attribute still overrides it later.
            if ((size_t) k == ParameterIds::seedValueIndex)
                patch.seed = seedOfRestoredParameter (patch.values[(size_t) k], currentSeed);
        }
    }
}

// The factory preset a state names: by its id, which names the same preset in every version, else by its index,
// else by its "preset" entry.
int readPresetIndex (const juce::XmlElement& xml, int fromEntry)
{
    // A presetId that names no known preset falls through to presetIndex instead of failing.
    if (xml.hasAttribute ("presetId"))
        if (const auto index = findFactoryPreset (xml.getStringAttribute ("presetId")); index >= 0)
            return index;

    if (xml.hasAttribute ("presetIndex"))
        return clampPresetIndex (getDecimalIntAttribute (xml, "presetIndex", 0));

    // With neither attribute, the index is what readEntries took from the preset entry, or else
    // current's index.
    return fromEntry;
}

PadMask readMask (const juce::XmlElement& xml, const char* name, PadMask fallback)
{
    // Starting from the fallback keeps it when the attribute is missing or malformed, since
    // parseHexMask leaves the mask alone on failure; either way the mask passes through
    // toStoredForm.
    auto mask = fallback;

    if (xml.hasAttribute (name))
        parseHexMask (xml.getStringAttribute (name), mask);

    return PadMasks::toStoredForm (mask);
}
}

juce::MemoryBlock writeStateBlob (const PatchState& patch)
{
    juce::XmlElement xml (stateTreeType);
    addAttributes (xml, patch);
    addEntries (xml, patch);

    juce::MemoryBlock blob;
    // copyXmlToBinary produces the header-plus-text form that parseStateBlob reads back.
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

std::optional<PatchState> readStateBlob (const void* data, int sizeInBytes, const PatchState& current,
                                         const PatchState& defaults)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    // A blob that doesn't parse, or isn't this plug-in's, yields nothing, and the caller's patch
    // stays as it was.
    if (xml == nullptr || ! isStateOfThisPlugin (*xml))
        return {};

    // Starting from current keeps every field the blob leaves out.
    auto patch = current;
    readEntries (*xml, patch, defaults, current.seed);
    // Entries are read first, so the preset attributes can override the entry's index; the scale
    // and mask fallbacks below then use the final index.
    patch.presetIndex = readPresetIndex (*xml, patch.presetIndex);

    // Without a scale attribute, a current scale of 0 is replaced by the chosen factory preset's
    // scale, and any other current scale stays.
    if (xml->hasAttribute ("scale"))
        patch.scale = juce::jlimit (0, numScales - 1, getDecimalIntAttribute (*xml, "scale", 0));
    else if (current.scale == 0)
        patch.scale = getFactoryPreset (patch.presetIndex).scale;

    // Missing mask attributes fall back to the chosen factory preset's masks, not to current's.
    patch.aboveMask = readMask (*xml, "gridBits", getFactoryPresetAboveMask (patch.presetIndex));
    patch.belowMask = readMask (*xml, "gridBitsBelow", getFactoryPresetBelowMask (patch.presetIndex));
    // A missing or zero direction gives 0, any other value gives 1; current's direction is not
    // kept.
    patch.direction = getDecimalIntAttribute (*xml, "gridDirection", 0) != 0 ? 1 : 0;

    if (xml->hasAttribute ("seed"))
    {
        const auto seed = getDecimalIntAttribute (*xml, "seed", 0);

        // The attribute wins only within 1..maxSeed; otherwise the seed from the entries stays.
        if (seed >= 1 && seed <= maxSeed)
            patch.seed = seed;
    }

    // The seed's float slot is rewritten from the final exact seed, so the two agree even when the
    // attribute overrode the entry.
    patch.values[ParameterIds::seedValueIndex] = (float) patch.seed;
    // Absent attributes read as empty strings, which clears any identity current had.
    patch.userPresetId = xml->getStringAttribute ("userPresetId");
    patch.userPresetName = xml->getStringAttribute ("userPresetName");
    return patch;
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    // The first four bytes must equal this tag, and the next four give the text length; both are
    // little-endian.
    constexpr juce::uint32 magic = 0x21324356;
    const auto* bytes = static_cast<const char*> (data);

    // At least one byte past the eight-byte header is required.
    if (bytes == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    // A length that reads as zero or negative is refused.
    if (length <= 0)
        return {};

    const auto* text = bytes + 8;
    // The text is bounded by both the stated length and the bytes present; for example, length 500
    // in a 100-byte blob reads 92 bytes.
    auto textSize = (size_t) juce::jmin (length, sizeInBytes - 8);

    // The text ends at its first zero byte within that bound.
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
    // Clamping the 64-bit result to int's range means, for example, 5000000000 reads as 2147483647
    // instead of wrapping.
    return (int) juce::jlimit (lowest, highest, parseDecimalInteger (element.getStringAttribute (name)));
}

bool parseHexMask (const juce::String& text, PadMask& mask)
{
    auto digits = text.trim();

    if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);

    // Sixteen hex digits fill a 64-bit mask. A seventeenth digit or any other character refuses
    // the text; for example, " 0x1F " reads as 31.
    if (digits.isEmpty() || digits.length() > 16 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    mask = (PadMask) digits.getHexValue64();
    return true;
}

bool isLegacyParameterState (const juce::XmlElement& element)
{
    // A childless element is never legacy state, so an empty PARAMETERS element does not pass.
    if (element.getNumChildElements() == 0)
        return false;

    // The legacy set is the first numLegacyParameters ids of ParameterIds::all.
    const juce::StringArray knownIds (ParameterIds::all, numLegacyParameters);
    juce::StringArray seen;

    for (auto* child : element.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            return false;

        const auto id = child->getStringAttribute ("id");

        // A child with another tag, an unknown id or a repeated id fails the whole test.
        if (! knownIds.contains (id) || seen.contains (id))
            return false;

        seen.add (id);
    }

    // Either every legacy id is present, or exactly one is missing and it is the feel id.
    return seen.size() == numLegacyParameters ||
           (seen.size() == numLegacyParameters - 1 && ! seen.contains (ParameterIds::feel));
}
