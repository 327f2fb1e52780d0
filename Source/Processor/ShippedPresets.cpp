/*
 * Builds the list of shipped presets from the factory table in index order, then the short name of
 * each scale.
 */
#include "Processor/ShippedPresets.h"

#include "Processor/FactoryPresets.h"
#include "Processor/ParameterLayout.h"

PresetListing listShippedPresets()
{
    PresetListing listing;

    // Each entry carries the preset's id, name, description, below flag and scale.
    for (int index = 0; index < numFactoryPresets; ++index)
        listing.factoryPresets.push_back ({ getFactoryPresetId (index), getFactoryPresetName (index),
                                            getFactoryPresetDescription (index), isBelowFactoryPreset (index),
                                            getFactoryPreset (index).scale });

    for (int scale = 0; scale < numScales; ++scale)
        listing.scaleShortNames.add (getScaleShortName (scale));

    return listing;
}
