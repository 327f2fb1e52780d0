#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/ParameterLayout.h"

#include <array>

/** The preset parameters' plain values, in the order of ParameterIds::presetParameters. */
using PresetValues = std::array<float, ParameterIds::numPresetParameters>;

/** The plug-in's editable state as one value: what a factory preset, a user preset file, the saved state and an
    undo step each hold, captured from the processor and applied to it in one piece. */
struct PatchState
{
    /** The seed's entry is what the float parameter holds; `seed` is the exact seed. */
    PresetValues values{};
    PadMask aboveMask = PadMasks::rootPad;
    PadMask belowMask = PadMasks::rootPad;
    int direction = 0;
    int scale = 0;
    /** The factory preset the patch is based on: the "preset" parameter and the host's program. */
    int presetIndex = 0;
    int seed = 1;
    /** The user preset the patch came from; empty for a factory preset. */
    juce::String userPresetId, userPresetName;

    bool isUserPreset() const noexcept { return userPresetId.isNotEmpty(); }
    PadMask getActiveMask() const noexcept { return direction != 0 ? belowMask : aboveMask; }
};

/** Whether two patches play alike: masks, direction, scale, preset index and seed exactly, the other values
    within 1e-5. Which preset they came from is not compared. */
bool playAlike (const PatchState& a, const PatchState& b) noexcept;

/** The whole patch of a factory preset's row, as loading it sets it; no user preset's identity. */
PatchState getFactoryPatch (int index) noexcept;
