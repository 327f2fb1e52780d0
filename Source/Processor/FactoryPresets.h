#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/PatchState.h"

#include <juce_core/juce_core.h>

constexpr int numFactoryPresets = 25;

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

// A preset's values in the order of ParameterIds::presetParameters.
struct FactoryPresetValues
{
    int division;
    int feel;
    float density, leap, rhythm;
    int oscillator;
    float cutoff, decay, volume;
    int seed;
};

int clampPresetIndex (int index) noexcept;
const FactoryPreset& getFactoryPreset (int index) noexcept;
bool isDefaultPresetIndex (int index) noexcept;
juce::String getFactoryPresetName (int index);
juce::String getFactoryPresetDescription (int index);
juce::String getFactoryPresetId (int index);
juce::String getFactoryPresetLabel (int index);
bool isBelowFactoryPreset (int index) noexcept;
PadMask getFactoryPresetAboveMask (int index) noexcept;
PadMask getFactoryPresetBelowMask (int index) noexcept;
FactoryPresetValues getFactoryPresetValues (int index) noexcept;
// The whole patch of a row, as loading it sets it; no user preset's identity.
PatchState getFactoryPatch (int index) noexcept;
int findFactoryPreset (const juce::String& id);
bool isDefaultPresetId (const juce::String& id);
