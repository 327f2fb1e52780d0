// Loads arbitrary bytes as the favourites file. The list must hold only trimmed, distinct, non-default ids, and
// saving it and loading it again must give the same list.

#include "FuzzHome.h"

#include "Processor/AppDataFolder.h"
#include "Processor/FavouritesFile.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    useTemporaryHome();
    check (getAppDataFolder().createDirectory().wasOk());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = getAppDataFolder().getChildFile ("favorites.json");
    check (file.replaceWithData (data, size));

    juce::StringArray ids;
    loadFavourites (ids);

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto& id = ids[i];
        check (id.isNotEmpty() && id == id.trim());
        check (! id.equalsIgnoreCase ("factory.default") && ! id.equalsIgnoreCase ("default"));
        check (ids.indexOf (id) == i);
    }

    check (saveFavourites (ids));
    juce::StringArray reloaded;
    loadFavourites (reloaded);
    check (reloaded == ids);
    return 0;
}
