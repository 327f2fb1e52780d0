#pragma once

#include <juce_core/juce_core.h>

inline void loadFavourites (juce::StringArray& list)
{
    list.clear();
}
