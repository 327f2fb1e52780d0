#pragma once

#include "Processor/Views/PresetListing.h"

/** The presets that ship, as a preset list is handed them: the factory presets and the scales' short names. */
PresetListing listShippedPresets();
