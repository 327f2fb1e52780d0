// Writes and lists the plug-in's own files in its application-data folder as the plug-in does, and prints what
// came of it as one line of JSON, so that tests can run the real code where the disk is full or a folder is
// read-only, and in the Windows build under Wine. A test program: the plug-in offers nothing of the kind.
//   mivo-data-files folder                  {"folder": the application-data folder}
//   mivo-data-files tooltips on|off         {"ok": whether "settings.json" was written}
//   mivo-data-files favourites ID...        {"ok": whether "favorites.json" was written}
//   mivo-data-files save SEED NAMES         {"saved": [{"name", "ok", "file"}]}: the default state with that seed
//                                           as a user preset of each name of the JSON array NAMES, whose id is
//                                           "id-" and its name
//   mivo-data-files list                    {"presets": [{"name", "id", "file"}]}
// Files are given by their path in the application-data folder, with '/' between folders. Names come and go as JSON,
// whose escapes keep them whole through the code page a Windows program's command line has.

#include "Editor/EditorSettings.h"
#include "Processor/AppDataFolder.h"
#include "Processor/FavouritesFile.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/UserPresets.h"

#include <iostream>

namespace
{
juce::var describeFile (const juce::File& file)
{
    return file.getRelativePathFrom (getAppDataFolder()).replaceCharacter ('\\', '/');
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* result = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        result->setProperty (name, value);

    return juce::var (result);
}

std::optional<juce::var> savePresets (int seed, const juce::var& names)
{
    if (names.getArray() == nullptr)
        return std::nullopt;

    Mivo1AudioProcessor processor;
    processor.getPatchModel().setSeed (seed);
    juce::Array<juce::var> saved;

    for (const auto& element : *names.getArray())
    {
        const auto name = element.toString();
        juce::File written;
        const auto ok = writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-" + name, name, written);
        saved.add (object ({ { "name", name }, { "ok", ok }, { "file", ok ? describeFile (written) : juce::var() } }));
    }

    return object ({ { "saved", saved } });
}

juce::var listPresets()
{
    juce::Array<juce::var> presets;

    for (const auto& entry : scanUserPresets())
        presets.add (object ({ { "name", entry.name }, { "id", entry.id }, { "file", describeFile (entry.file) } }));

    return object ({ { "presets", presets } });
}

std::optional<juce::var> run (const juce::String& command, const juce::StringArray& arguments)
{
    if (command == "folder" && arguments.isEmpty())
        return object ({ { "folder", getAppDataFolder().getFullPathName() } });

    if (command == "tooltips" && arguments.size() == 1 && (arguments[0] == "on" || arguments[0] == "off"))
        return object ({ { "ok", saveTooltipsSetting (arguments[0] == "on") } });

    if (command == "favourites")
        return object ({ { "ok", saveFavourites (arguments) } });

    if (command == "save" && arguments.size() == 2)
        return savePresets (arguments[0].getIntValue(), juce::JSON::parse (arguments[1]));

    if (command == "list" && arguments.isEmpty())
        return listPresets();

    return std::nullopt;
}
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (const auto result = run (argc > 1 ? juce::String (argv[1]) : juce::String(), arguments))
    {
        std::cout << juce::JSON::toString (*result, true) << std::endl;
        return 0;
    }

    std::cerr << "usage: mivo-data-files folder | tooltips on|off | favourites ID... | save SEED NAMES | list\n";
    return 2;
}
