#pragma once

#include <juce_core/juce_core.h>

/** The identity of the user preset the processor's patch came from, read and set. Message thread. */
class UserPresetIdentityView
{
public:
    virtual ~UserPresetIdentityView() = default;

    virtual void setUserPresetIdentity (const juce::String& id, const juce::String& name) = 0;
    /** False when the patch did not come from a user preset. */
    virtual bool getUserPresetIdentity (juce::String& id, juce::String& name) const = 0;
};
