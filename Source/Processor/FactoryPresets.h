#pragma once

#include "Processor/Engine/PadMask.h"

#include <juce_core/juce_core.h>

constexpr int numFactoryPresets = 25;

/** One row of the factory preset table: its name, help text and id, its number in the browser, its pad map and
    the values it gives the parameters, the seed and the scale. */
struct FactoryPreset
{
    const char* name;
    const char* description;
    const char* id;
    int index;
    PadMask mask; // the map above the root, or below it when `below` is set
    int division;
    int feel;
    int oscillator;
    float density, leap, rhythm, cutoff, decay, volume;
    int seed;
    int scale;
    int below;
};

/** A preset's values in the order of ParameterIds::presetParameters. */
struct FactoryPresetValues
{
    int division;
    int feel;
    float density, leap, rhythm;
    int oscillator;
    float cutoff, decay, volume;
    int seed;
};

/** The index within the table, an index outside it moved to its nearer end. */
int clampPresetIndex (int index) noexcept;
/** The row of a clamped index. */
const FactoryPreset& getFactoryPreset (int index) noexcept;
/** Index 0 and below name the Default preset. */
bool isDefaultPresetIndex (int index) noexcept;
juce::String getFactoryPresetName (int index);
juce::String getFactoryPresetDescription (int index);
juce::String getFactoryPresetId (int index);
/** A preset's short label: "D" for the Default preset, otherwise its number (empty for a row without one). */
juce::String getFactoryPresetLabel (int index);
bool isBelowFactoryPreset (int index) noexcept;
PadMask getFactoryPresetAboveMask (int index) noexcept;
PadMask getFactoryPresetBelowMask (int index) noexcept;
FactoryPresetValues getFactoryPresetValues (int index) noexcept;
/** The index of the preset with this id, ignoring case ("default" too names the Default preset); -1 for none. */
int findFactoryPreset (const juce::String& id);
/** Whether an id names the Default preset: "factory.default" or "default", ignoring case. */
bool isDefaultPresetId (const juce::String& id);
