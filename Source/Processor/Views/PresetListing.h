#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One factory preset as a preset list shows it. */
struct FactoryPresetEntry
{
    juce::String id;
    juce::String name;
    juce::String description;
    /** Its map lies below the root. */
    bool below = false;
    int scale = 0;
};

/** One user preset file in a list. */
struct UserPresetEntry
{
    juce::String id;
    juce::String name;
    juce::File file;
    int scale = 0;
};

/** What a preset list shows of the presets that ship: every factory preset in the order of the table, and the
    short name of every scale. */
struct PresetListing
{
    std::vector<FactoryPresetEntry> factoryPresets;
    juce::StringArray scaleShortNames;
};
