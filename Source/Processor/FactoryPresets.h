#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <limits>

/** A preset's plain values in the order of ParameterIds::presetParameters; a double holds every seed exactly. */
using FactoryPresetValues = std::array<double, ParameterIds::numPresetParameters>;

/** One row of the factory preset table: its name, help text and id, its number in the browser, its pad map, the
    plain values it gives the preset parameters and the scale. */
struct FactoryPreset
{
    const char* name;
    const char* description;
    const char* id;
    int index;
    PadMask mask; // the map above the root, or below it when `below` is set
    FactoryPresetValues values;
    int scale;
    int below;

    /** The value of a preset parameter; NaN for any other id. */
    double valueOf (const char* parameterId) const noexcept
    {
        const auto parameter = ParameterIds::indexOf (parameterId);
        const auto place = parameter >= 0 ? parameterTable[parameter].presetPlace : -1;
        return place >= 0 ? values[(size_t) place] : std::numeric_limits<double>::quiet_NaN();
    }

    int seed() const noexcept { return (int) values[ParameterIds::seedValueIndex]; }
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
/** The index of the preset with this id, ignoring case ("default" too names the Default preset); -1 for none. */
int findFactoryPreset (const juce::String& id);
/** Whether an id names the Default preset: "factory.default" or "default", ignoring case. */
bool isDefaultPresetId (const juce::String& id);
