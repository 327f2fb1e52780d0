#pragma once

#include <juce_core/juce_core.h>

/** The favourite preset ids, read and changed. Message thread. */
class FavouritesView
{
public:
    virtual ~FavouritesView() = default;

    virtual const juce::StringArray& getIds() const noexcept = 0;
    /** Adds or removes one id and saves the list; false when nothing changed or the file could not be written. */
    virtual bool setFavourite (const juce::String& id, bool favourite) = 0;
    /** Reads the favourites file again, for changes made outside this instance. */
    virtual void reload() = 0;
};
