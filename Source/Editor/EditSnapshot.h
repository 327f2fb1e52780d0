#pragma once

#include "Processor/PatchState.h"

/** An undo step: the patch as it stood, with the saved baseline of its preset at the time. */
struct EditSnapshot : PatchState
{
    bool hasBaseline = false;
    PatchState baseline;
};

/** Which preset is current in the editor and the state it was loaded or last saved with. */
struct PresetIdentity
{
    bool isUserPreset = false;
    juce::String userPresetId;
    juce::String userPresetName;
    EditSnapshot savedBaseline;
    bool hasBaseline = false;
};
