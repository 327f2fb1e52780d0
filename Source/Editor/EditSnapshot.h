#pragma once

#include "Processor/Engine/PadMask.h"

#include <juce_core/juce_core.h>

#include <array>

// The numbers of the editable state: the plain value of each preset parameter (in the order of
// ParameterIds::presetParameters), both pad maps, the active direction, scale, factory preset index and seed.
struct EditSnapshotNumbers
{
    std::array<float, 10> values{};
    PadMask aboveMask = 0;
    PadMask belowMask = 1;
    int direction = 0;
    int scale = 0;
    int presetIndex = 0;
    int seed = 0;
};

// The editable state as one value: what an undo step stores, with the current preset's identity and the numbers
// of its saved baseline at the time of capture.
struct EditSnapshot : EditSnapshotNumbers
{
    bool isUserPreset = false;
    bool hasBaseline = false;
    juce::String userPresetId;
    juce::String userPresetName;
    EditSnapshotNumbers baseline;
};

// Masks, direction, scale, preset index and seed exactly, the parameter values except the seed's within 1e-5;
// identities and baselines are not compared.
bool snapshotsEqual (const EditSnapshotNumbers& a, const EditSnapshotNumbers& b) noexcept;

// Which preset is current in the editor and the state it was loaded or last saved with.
struct PresetIdentity
{
    bool isUserPreset = false;
    juce::String userPresetId;
    juce::String userPresetName;
    EditSnapshot savedBaseline;
    bool hasBaseline = false;
};
