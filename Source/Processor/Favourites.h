#pragma once

#include "Processor/Views/FavouritesView.h"

#include <juce_core/juce_core.h>

/** The favourite preset ids of this instance, as the favourites file (FavouritesFile.h) holds them. Message thread. */
class Favourites final : public FavouritesView
{
public:
    Favourites();

    const juce::StringArray& getIds() const noexcept override { return ids; }
    bool setFavourite (const juce::String& id, bool favourite) override;
    void reload() override;

private:
    juce::StringArray ids;

    JUCE_DECLARE_NON_COPYABLE (Favourites)
};
