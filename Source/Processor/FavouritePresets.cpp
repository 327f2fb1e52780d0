/*
 * Holds the favourites file in memory: loaded at construction, and saved through
 * setPresetFavourite on each change.
 */
#include "Processor/FavouritePresets.h"

#include "Processor/FavouritesFile.h"

FavouritePresets::FavouritePresets()
{
    reload();
}

bool FavouritePresets::setFavourite (const juce::String& id, bool favourite)
{
    return setPresetFavourite (ids, id, favourite);
}

void FavouritePresets::reload()
{
    loadFavourites (ids);
}
