#pragma once

#include "Processor/PatchState.h"

#include <juce_core/juce_core.h>

/** The processor's whole patch as one value: captured, applied, and a parameter set on its own. Message thread. */
class PatchView
{
public:
    virtual ~PatchView() = default;

    virtual PatchState capturePatch() = 0;
    virtual void applyPatch (const PatchState& patch) = 0;
    virtual void forceLoadFactoryPreset (int index) = 0;
    /** The patch as applying it would leave it: values snapped to their parameters' steps, everything in range. */
    virtual PatchState asApplied (PatchState patch) const = 0;
    /** Sets a parameter to a plain value, snapped to its steps, as one gesture. */
    virtual void setParameterValue (const juce::String& parameterId, float value) = 0;
    /** The host's program: the factory preset the patch is based on. */
    virtual int getCurrentProgram() const = 0;
};
