#pragma once

#include "Processor/Views/FavouritesView.h"

#include <juce_core/juce_core.h>

/** The favourite preset ids of this instance, as the favourites file (Favourites.h) holds them. Message thread. */
class FavouritePresets final : public FavouritesView
{
public:
    FavouritePresets();

    const juce::StringArray& getIds() const noexcept override { return ids; }
    /** Adds or removes one id and saves the list; false when nothing changed or the file could not be written. */
    bool setFavourite (const juce::String& id, bool favourite) override;
    /** Reads the favourites file again, for changes made outside this instance. */
    void reload() override;

private:
    juce::StringArray ids;

    JUCE_DECLARE_NON_COPYABLE (FavouritePresets)
};
