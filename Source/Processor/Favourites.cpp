/*
 * Same wiring as FavouritePresets: the constructor loads the file, and each change is saved at
 * once.
 */
#include "Processor/Favourites.h"

#include "Processor/FavouritesFile.h"

Favourites::Favourites()
{
    reload();
}

bool Favourites::setFavourite (const juce::String& id, bool favourite)
{
    return setPresetFavourite (ids, id, favourite);
}

void Favourites::reload()
{
    loadFavourites (ids);
}
