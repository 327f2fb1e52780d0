/*
 * Holds the fixed table of factory presets and the lookups over it. Every lookup by index goes
 * through clampPresetIndex, so any int reaches a row: -5 reads Default and 99 reads the last row.
 * Each row stores one pad map, on the side named by its below flag; the above and below getters
 * mirror it for the other side and always add the root pad. Ids map back to a preset by a
 * case-insensitive scan that returns the row's own number.
 */
#include "Processor/FactoryPresets.h"

namespace
{
// A row's values, one for every preset parameter.
template <typename... Values>
constexpr FactoryPresetValues presetValues (Values... values) noexcept
{
    // A row with too few or too many values fails to compile rather than shifting later values
    // into the wrong preset places.
    static_assert (sizeof...(Values) == ParameterIds::numPresetParameters, "a value for every preset parameter");
    // Each value is widened to double: a seed such as 104395301, beyond the integers a float holds
    // exactly, keeps every digit, while a float literal such as 0.24f keeps its float rounding.
    return { { (double) values... } };
}

// Name, help text, id, number, pad map, the values in the order of the preset places (ParameterTable.h), scale and
// whether the map is below the root.
// clang-format off
    const FactoryPreset factoryPresetTable[numFactoryPresets] = {
        { "Default", "Empty grid. Root only, chromatic, neutral sound.", "factory.default", 0, 0x1, presetValues (2, 0, 0.5f, 0.0f, 0.0f, 0, 0.5f, 0.32f, 0.7943f, 1), 0, 0 },
        { "Sparse Signals", "Isolated notes, wide spaces, low and high.", "factory.sparse-signals", 1, 0x201080830809, presetValues (2, 0, 0.24f, 0.62f, 0.28f, 0, 0.52f, 0.48f, 0.8f, 104729), 0, 0 },
        { "Soft Orbit", "Gentle movement across two octaves.", "factory.soft-orbit", 2, 0x210830A14215, presetValues (2, 0, 0.36f, 0.34f, 0.22f, 1, 0.46f, 0.55f, 0.8f, 15485863), 1, 0 },
        { "Digital Rain", "Short bleeps from the low grid up through the rain.", "factory.digital-rain", 3, 0x290A1428629, presetValues (3, 0, 0.72f, 0.48f, 0.35f, 3, 0.78f, 0.12f, 0.68f, 32452843), 3, 0 },
        { "Clockwork", "Grounded pulse with a low octave under the machine.", "factory.clockwork", 4, 0x30214085, presetValues (2, 0, 0.58f, 0.18f, 0.08f, 1, 0.62f, 0.22f, 0.8f, 49979687), 6, 0 },
        { "Drift", "Slow line from the bottom of the grid to the top.", "factory.drift", 5, 0x42142850C089, presetValues (1, 0, 0.52f, 0.4f, 0.42f, 0, 0.4f, 0.9f, 0.78f, 67867967), 2, 0 },
        { "Random Walk", "Wide leaps across the whole grid.", "factory.random-walk", 6, 0x800000040855, presetValues (2, 0, 0.48f, 0.88f, 0.32f, 2, 0.66f, 0.28f, 0.74f, 86028121), 5, 0 },
        { "Vesper", "A slow phrygian ladder through four octaves, in triplets.", "factory.vesper", 7, 0x1108108108083, presetValues (2, 2, 0.4f, 0.46f, 0.3f, 0, 0.36f, 1.05f, 0.76f, 104395301), 4, 0 },
        { "Lantern", "Major triads stacked up the grid. Close to home.", "factory.lantern", 8, 0x91091090091, presetValues (2, 0, 0.26f, 0.14f, 0.12f, 0, 0.4f, 0.62f, 0.8f, 1354828), 1, 0 },
        { "Harbor", "Minor chords, slow and even, with a dotted sway.", "factory.harbor", 9, 0x8488488489, presetValues (1, 1, 0.5f, 0.2f, 0.28f, 1, 0.36f, 0.8f, 0.78f, 24681012), 2, 0 },
        { "Glass Teeth", "Locrian shards, fast and everywhere at once.", "factory.glass-teeth", 10, 0x146142850A143, presetValues (3, 0, 0.84f, 0.94f, 0.45f, 3, 0.88f, 0.06f, 0.6f, 97531864), 7, 0 },
        { "Afterimage", "Lydian sparks on half notes; still roomy, not silent.", "factory.afterimage", 11, 0x840840840811, presetValues (0, 0, 0.55f, 0.78f, 0.38f, 2, 0.24f, 1.7f, 0.7f, 112358132), 5, 0 },
        { "Ember", "Warm dotted climb; slow glow around the middle of the grid.", "factory.ember", 12, 0x6A56A5, presetValues (2, 1, 0.42f, 0.52f, 0.36f, 2, 0.45f, 1.1f, 0.76f, 24680135), 3, 0 },
        { "Subpulse", "Mixolydian throb just under the held note.", "factory.subpulse", 13, 0x15AD, presetValues (1, 0, 0.42f, 0.22f, 0.24f, 1, 0.58f, 0.35f, 0.82f, 2109876), 6, 1 },
        { "Cellar", "Phrygian half-steps in the basement register.", "factory.cellar", 14, 0x800AB5, presetValues (2, 0, 0.38f, 0.4f, 0.3f, 0, 0.44f, 0.72f, 0.8f, 3216549), 4, 1 },
        { "Undertow", "Dorian pull downward, swinging in triplets.", "factory.undertow", 15, 0x4006AD, presetValues (1, 2, 0.48f, 0.18f, 0.34f, 0, 0.38f, 0.88f, 0.78f, 4321098), 3, 1 },
        { "Rumble", "Chromatic low hits with wide gaps.", "factory.rumble", 16, 0x4084A3, presetValues (2, 0, 0.24f, 0.7f, 0.22f, 3, 0.62f, 0.18f, 0.74f, 5432109), 0, 1 },
        { "Low Orbit", "Major arc under the root, gentle shuffle.", "factory.low-orbit", 17, 0x4005AB, presetValues (2, 0, 0.34f, 0.32f, 0.28f, 1, 0.46f, 0.58f, 0.8f, 6543210), 1, 1 },
        { "Bass Rain", "Fast dorian drops, dense sixteenths.", "factory.bass-rain", 18, 0x2012AD, presetValues (3, 0, 0.78f, 0.52f, 0.38f, 3, 0.74f, 0.14f, 0.68f, 7654321), 3, 1 },
        { "Anchor", "Minor roots and fifths below; unhurried quarter notes.", "factory.anchor", 19, 0x2012B5, presetValues (1, 0, 0.46f, 0.12f, 0.06f, 0, 0.34f, 0.95f, 0.82f, 8765432), 2, 1 },
        { "Vault", "Locrian shards under the held note.", "factory.vault", 20, 0x800AD5, presetValues (3, 0, 0.82f, 0.86f, 0.42f, 3, 0.82f, 0.08f, 0.62f, 9876543), 7, 1 },
        { "Tide Pool", "Lydian colour a few steps down; dotted half-note sway.", "factory.tide-pool", 21, 0x4116B, presetValues (0, 1, 0.54f, 0.56f, 0.3f, 2, 0.3f, 1.2f, 0.72f, 10987657), 5, 1 },
        { "Depth Mivo", "Minor descent across two octaves below.", "factory.depth-field", 22, 0x4A12B5, presetValues (2, 0, 0.5f, 0.44f, 0.3f, 0, 0.42f, 0.68f, 0.78f, 12098765), 2, 1 },
        { "Afterbass", "Deep lydian echo; long decay, low sparks.", "factory.afterbass", 23, 0x14316B, presetValues (0, 0, 0.36f, 0.62f, 0.38f, 2, 0.26f, 1.55f, 0.74f, 13123456), 5, 1 },
        { "Sediment", "Slow triplet drift at the very bottom; settles under the root.", "factory.sediment", 24, 0x6B12B5, presetValues (2, 2, 0.4f, 0.35f, 0.44f, 1, 0.35f, 1.3f, 0.76f, 31415926), 2, 1 },
    };
// clang-format on
}

int clampPresetIndex (int index) noexcept
{
    return juce::jlimit (0, numFactoryPresets - 1, index);
}

const FactoryPreset& getFactoryPreset (int index) noexcept
{
    return factoryPresetTable[clampPresetIndex (index)];
}

bool isDefaultPresetIndex (int index) noexcept
{
    // Negative indices count as Default too, in line with getFactoryPreset clamping them to row 0.
    return index <= 0;
}

juce::String getFactoryPresetName (int index)
{
    // Name, description and id are plain C strings, turned into a new juce::String on each call.
    return getFactoryPreset (index).name;
}

juce::String getFactoryPresetDescription (int index)
{
    return getFactoryPreset (index).description;
}

juce::String getFactoryPresetId (int index)
{
    return getFactoryPreset (index).id;
}

juce::String getFactoryPresetLabel (int index)
{
    if (isDefaultPresetIndex (index))
        return "D";

    const auto number = getFactoryPreset (index).index;
    // A row numbered below 1 gets an empty label; in this table only row 0 has such a number, and
    // the Default check above catches it first.
    return number < 1 ? juce::String() : juce::String (number);
}

bool isBelowFactoryPreset (int index) noexcept
{
    // Negative indices give false without a lookup; any other index reads the clamped row's flag,
    // so 99 reads the last row's flag, which is 1.
    return index >= 0 && getFactoryPreset (index).below != 0;
}

PadMask getFactoryPresetAboveMask (int index) noexcept
{
    const auto& preset = getFactoryPreset (index);
    // A row flagged below stores the map under the root, so the map above is its mirror; either
    // way the root pad is set. Subpulse, for example, stores its map below and gets mirrorGridMask
    // of it here.
    return (preset.below != 0 ? mirrorGridMask (preset.mask) : preset.mask) | PadMasks::rootPad;
}

PadMask getFactoryPresetBelowMask (int index) noexcept
{
    const auto& preset = getFactoryPreset (index);
    return (preset.below != 0 ? preset.mask : mirrorGridMask (preset.mask)) | PadMasks::rootPad;
}

int findFactoryPreset (const juce::String& id)
{
    // The bare "default" has no row of its own, so it is matched before the scan.
    if (id.equalsIgnoreCase ("default"))
        return 0;

    // Case-insensitive, first match wins; the result is the row's number field, which in this
    // table equals its position.
    for (const auto& preset : factoryPresetTable)
        if (id.equalsIgnoreCase (preset.id))
            return preset.index;

    // Unknown ids, the empty string among them, give -1.
    return -1;
}

bool isDefaultPresetId (const juce::String& id)
{
    // The same test as isDefaultId in the favourites file, so any id that names Default here is
    // also refused as a favourite.
    return id.equalsIgnoreCase ("factory.default") || id.equalsIgnoreCase ("default");
}
