#pragma once

#include <juce_core/juce_core.h>

// The plug-in's own folder for favourites, settings and user presets: "BRALOM/Mivo1" under the user's
// application-data folder. Not created here; empty when the system has no such folder.
juce::File getAppDataFolder();
