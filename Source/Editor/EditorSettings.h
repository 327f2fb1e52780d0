#pragma once

#include <juce_core/juce_core.h>

// The editor's one persistent setting, kept in "settings.json" in the application-data folder as
// {"tooltips": true} or {"tooltips": false}. Message thread only.

// The file; an empty path when the system has no application-data folder.
juce::File getSettingsFile();

// Whether the hover help is on. Anything but a usable "tooltips" member leaves it on; a string turns it off
// only when it reads "false" (any case, white space around it allowed).
bool loadTooltipsSetting();

// Writes the whole file (replaceWholeFile), creating the folder when it is missing; false when it could not be
// written, the old file left as it was.
bool saveTooltipsSetting (bool enabled);
