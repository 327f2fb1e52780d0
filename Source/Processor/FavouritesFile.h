#pragma once

#include <juce_core/juce_core.h>

// The favourite preset ids, kept in "favorites.json" in the application-data folder. Message thread only.

// Replaces the list with the ids in the file; a missing, empty or malformed file gives an empty list.
void loadFavourites (juce::StringArray& list);

// Writes the whole list (replaceWholeFile); false when the folder or the file cannot be written, the old file left
// as it was.
bool saveFavourites (const juce::StringArray& list);

// Adds or removes one id and saves the list; false when nothing changed or the file could not be written
// (the list keeps the change then).
bool setPresetFavourite (juce::StringArray& list, const juce::String& id, bool favourite);
