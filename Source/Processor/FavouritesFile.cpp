/*
 * Reads and writes the favourite preset ids as a JSON file in the app data folder. Loading parses
 * the file as untrusted JSON, keeps the string form of each element of its "ids" array, then trims
 * them and drops empty, duplicate and Default ids. setPresetFavourite edits the in-memory list and
 * rewrites the whole file only when the list actually changed.
 */
#include "Processor/FavouritesFile.h"

#include "Processor/AppDataFolder.h"
#include "Processor/UntrustedJson.h"
#include "Processor/WholeFile.h"

namespace
{
juce::File getFavouritesFile()
{
    // An empty folder path gives an empty File, which every function here treats as having no
    // file.
    const auto folder = getAppDataFolder();
    // The stored name, in the spelling the files already on disk have.
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile ("favorites.json");
}

// The default preset is always at hand, so it is never a favourite.
bool isDefaultId (const juce::String& id)
{
    return id.equalsIgnoreCase ("factory.default") || id.equalsIgnoreCase ("default");
}

juce::StringArray readIdsFromFile (const juce::File& file)
{
    juce::StringArray ids;

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return ids;

    const auto root = parseUntrustedJson (file.loadFileAsString());

    // A missing file, a root that is not an object or a missing "ids" array each give an empty
    // list rather than an error.
    if (auto* array = root && root->getDynamicObject() != nullptr ? (*root)["ids"].getArray() : nullptr)
        for (const auto& element : *array)
            ids.addIfNotAlreadyThere (element.toString().trim());

    ids.removeEmptyStrings();
    return ids;
}
}

void loadFavourites (juce::StringArray& list)
{
    juce::StringArray kept;

    for (const auto& id : readIdsFromFile (getFavouritesFile()))
    {
        const auto trimmed = id.trim();

        if (trimmed.isNotEmpty() && ! isDefaultId (trimmed))
            kept.addIfNotAlreadyThere (trimmed);
    }

    // The list is replaced only once it is fully filtered.
    list.swapWith (kept);
}

bool saveFavourites (const juce::StringArray& list)
{
    const auto file = getFavouritesFile();
    const auto folder = file.getParentDirectory();

    if (file.getFullPathName().isEmpty() || ! folder.createDirectory().wasOk())
        return false;

    juce::Array<juce::var> ids;

    for (const auto& id : list)
        ids.add (id);

    auto* object = new juce::DynamicObject();
    // Wrapping the new object in a var at once makes the var own it.
    const juce::var root (object);
    object->setProperty ("version", 1);
    object->setProperty ("ids", ids);

    // On one line, so there are no line ends to write as CR LF.
    return replaceWholeFile (file, juce::JSON::toString (root, true));
}

bool setPresetFavourite (juce::StringArray& list, const juce::String& id, bool favourite)
{
    const auto trimmed = id.trim();

    if (trimmed.isEmpty() || isDefaultId (trimmed))
        return false;

    const auto index = list.indexOf (trimmed);

    // Adding an id that is already present, or removing one that is absent, returns false without
    // writing the file.
    if (favourite == (index >= 0))
        return false;

    if (favourite)
        list.add (trimmed);
    else
        list.remove (index);

    return saveFavourites (list);
}
