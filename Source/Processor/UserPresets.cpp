#include "Processor/UserPresets.h"

#include "Platform/Platform.h"
#include "Processor/AppDataFolder.h"
#include "Processor/FactoryPresets.h"
#include "Processor/NumberText.h"
#include "Processor/ParameterLayout.h"
#include "Processor/StateFormat.h"
#include "Processor/UntrustedXml.h"
#include "Processor/WholeFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* rootTag = "Mivo1Preset";
constexpr const char* fileExtension = ".mivopreset";
constexpr const char* filePattern = "*.mivopreset";
constexpr int maxFileNameLength = 48;

// Parsed from the text alone, so that a file cannot pull other files in through external entities.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    return parseUntrustedXml (file.loadFileAsString());
}

std::unique_ptr<juce::XmlElement> readPresetElement (const juce::File& file)
{
    auto xml = readXmlFile (file);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return xml;
}

const juce::XmlElement* findParams (const juce::XmlElement& preset)
{
    for (auto* child : preset.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Params"))
            return child;

    return nullptr;
}

bool fileHoldsPreset (const juce::File& file, const juce::String& id)
{
    const auto xml = readPresetElement (file);
    return xml != nullptr && xml->getStringAttribute ("id") == id;
}

// Where the user presets were kept before "Presets/User".
juce::File getLegacyPresetFolder()
{
    const auto dataFolder = getAppDataFolder();
    return dataFolder.getFullPathName().isEmpty() ? juce::File() : dataFolder.getChildFile ("User Presets");
}

// Every preset file to list: those in the folder, and those the move could not take out of the older folder.
juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    for (const auto& place : { folder, getLegacyPresetFolder() })
        if (place.isDirectory())
            files.addArray (place.findChildFiles (juce::File::findFiles, false, filePattern));

    return files;
}

// The first of "Name", "Name 2", "Name 3", ... that nothing in the folder has yet.
juce::File findFreePresetFile (const juce::File& folder, const juce::String& baseName)
{
    for (int suffix = 1;; ++suffix)
    {
        const auto candidate = folder.getChildFile (
            baseName + (suffix > 1 ? " " + juce::String (suffix) : juce::String()) + fileExtension);

        if (! candidate.exists())
            return candidate;
    }
}

// The file a preset is saved to: its own file when one holds its id, else the file of its name when that is
// free, else that name with " 2", " 3", ... Another preset's file, or any file we cannot read, is never taken.
juce::File choosePresetFile (const juce::File& folder, const juce::String& id, const juce::String& name)
{
    const auto baseName = makePresetFileName (name);
    const auto named = folder.getChildFile (baseName + fileExtension);

    if (id.isNotEmpty())
    {
        if (named.existsAsFile() && fileHoldsPreset (named, id))
            return named;

        for (const auto& file : findPresetFiles (folder))
            if (fileHoldsPreset (file, id))
                return file;
    }

    return findFreePresetFile (folder, baseName);
}

// A file of the same name in the folder is never replaced: the moved file takes a free name, as a saved one does.
// A file that cannot be moved stays where it is and is listed from there.
void moveLegacyPresets (const juce::File& legacy, const juce::File& folder)
{
    for (const auto& file : legacy.findChildFiles (juce::File::findFiles, false, filePattern))
        Platform::moveFileToFreeName (file, findFreePresetFile (folder, file.getFileNameWithoutExtension()));
}

// CON, PRN, AUX, NUL, and COM or LPT with a digit from 1 to 9 or a superscript 1, 2 or 3, which Windows counts as
// digits here.
bool isWindowsDeviceName (const juce::String& name)
{
    const auto upper = name.toUpperCase();

    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;

    if (upper.length() != 4 || ! (upper.startsWith ("COM") || upper.startsWith ("LPT")))
        return false;

    const auto digit = upper[3];
    return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
}

// Windows opens a device, not a file, for "CON.mivopreset", and for "CON  .mivopreset" too: such a name gets an
// '_' after it ("CON_"). So on every system, so that a preset's file has the same name everywhere.
juce::String avoidWindowsDeviceName (const juce::String& fileName)
{
    const auto name = fileName.trimEnd();

    if (! isWindowsDeviceName (name))
        return fileName;

    return (name + "_" + fileName.substring (name.length())).substring (0, maxFileNameLength);
}

// A "P" without "v" counts 0.
juce::String getParamValueText (const juce::XmlElement& param)
{
    return param.getStringAttribute ("v", "0");
}
}

juce::File getUserPresetFolder()
{
    const auto dataFolder = getAppDataFolder();

    if (dataFolder.getFullPathName().isEmpty())
        return {};

    const auto folder = dataFolder.getChildFile ("Presets").getChildFile ("User");
    const auto legacy = getLegacyPresetFolder();

    if (legacy.isDirectory())
    {
        folder.createDirectory();
        moveLegacyPresets (legacy, folder);

        if (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            legacy.deleteFile();
    }

    return folder;
}

juce::String makePresetFileName (const juce::String& presetName)
{
    auto trimmed = presetName.trim();

    if (trimmed.isEmpty())
        trimmed = "Preset";

    // Counted and tested in UTF-16 units, so that a name gives the same file name on every system: a character
    // outside the basic plane is two units, neither of them a letter.
    juce::String result;
    int units = 0;

    for (auto c : trimmed)
    {
        const auto unitsOfChar = c > 0xFFFF ? 2 : 1;
        const auto keep =
            unitsOfChar == 1 && (juce::CharacterFunctions::isLetterOrDigit (c) || c == ' ' || c == '-' || c == '_');

        for (int i = 0; i < unitsOfChar && units < maxFileNameLength; ++i, ++units)
            result << (keep ? c : (juce::juce_wchar) '_');
    }

    return avoidWindowsDeviceName (result);
}

bool replaceFileViaTemp (const juce::XmlElement& element, const juce::File& target)
{
    juce::MemoryOutputStream document;
    element.writeTo (document);
    return replaceWholeFile (target, document.getMemoryBlock());
}

const juce::XmlElement* findPresetParam (const juce::XmlElement& preset, juce::StringRef parameterId)
{
    if (auto* params = findParams (preset))
        for (auto* child : params->getChildIterator())
            if (child->getStringAttribute ("id") == parameterId)
                return child;

    return nullptr;
}

std::vector<UserPresetEntry> scanUserPresets()
{
    std::vector<UserPresetEntry> presets;

    for (const auto& file : findPresetFiles (getUserPresetFolder()))
    {
        const auto xml = readPresetElement (file);

        if (xml == nullptr)
            continue;

        const auto id = xml->getStringAttribute ("id");
        const auto name = xml->getStringAttribute ("name");

        if (id.isNotEmpty() && name.isNotEmpty())
            presets.push_back (
                { id, name, file, juce::jlimit (0, numScales - 1, getDecimalIntAttribute (*xml, "scale", 0)) });
    }

    sortUserPresets (presets);
    return presets;
}

std::unique_ptr<juce::XmlElement> createPresetXml (const PatchState& patch, const juce::String& id,
                                                   const juce::String& name)
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    xml->setAttribute ("id", id);
    xml->setAttribute ("name", name);
    xml->setAttribute ("factoryId", getFactoryPresetId (clampPresetIndex (patch.presetIndex)));
    xml->setAttribute ("grid", juce::String ((juce::uint64) patch.aboveMask));
    xml->setAttribute ("gridBelow", juce::String ((juce::uint64) patch.belowMask));
    xml->setAttribute ("direction", patch.direction);
    xml->setAttribute ("scale", patch.scale);
    xml->setAttribute ("seed", patch.seed);

    // The preset parameters, then "preset".
    auto* params = xml->createNewChildElement ("Params");
    const auto addParam = [params] (const char* parameterId, float value)
    {
        auto* p = params->createNewChildElement ("P");
        p->setAttribute ("id", parameterId);
        p->setAttribute ("v", (double) value);
    };

    for (size_t k = 0; k < patch.values.size(); ++k)
        addParam (ParameterIds::presetParameters[k], patch.values[k]);

    addParam (ParameterIds::preset, (float) patch.presetIndex);
    return xml;
}

bool writeUserPresetFile (const PatchState& patch, const juce::String& id, const juce::String& name,
                          juce::File& writtenFile)
{
    if (name.isEmpty())
        return false;

    const auto folder = getUserPresetFolder();

    if (folder.getFullPathName().isEmpty() || ! folder.createDirectory().wasOk())
        return false;

    const auto element = createPresetXml (patch, id, name);
    const auto target = choosePresetFile (folder, id, name);

    if (! replaceFileViaTemp (*element, target))
        return false;

    writtenFile = target;
    return true;
}

std::optional<UserPresetData> parsePresetXml (const juce::XmlElement& element)
{
    if (! element.getTagName().equalsIgnoreCase (rootTag) || findParams (element) == nullptr)
        return {};

    UserPresetData preset;
    preset.userPresetId = element.getStringAttribute ("id");
    preset.userPresetName = element.getStringAttribute ("name");

    if (preset.userPresetId.isEmpty() || preset.userPresetName.isEmpty())
        return {};

    if (auto* param = findPresetParam (element, ParameterIds::preset))
    {
        const auto value = parseDecimalNumber (getParamValueText (*param)).value_or (0.0);
        preset.presetIndex = (int) std::nearbyint (juce::jlimit (0.0, (double) (numFactoryPresets - 1), value));
    }

    if (element.hasAttribute ("factoryId"))
        if (const auto index = findFactoryPreset (element.getStringAttribute ("factoryId")); index >= 0)
            preset.presetIndex = index;

    const auto factoryValues = getFactoryPatch (preset.presetIndex).values;

    for (size_t k = 0; k < preset.values.size(); ++k)
    {
        // A value that is missing, or no number we read, is taken from the preset the file was made from.
        auto* param = findPresetParam (element, ParameterIds::presetParameters[k]);
        const auto value = param != nullptr ? parseFloatNumber (getParamValueText (*param)) : std::nullopt;
        preset.values[k] = value.value_or (factoryValues[k]);
    }

    const auto readMask = [&element] (const char* name)
    { return (PadMask) parseDecimalInteger (element.getStringAttribute (name)) | PadMasks::rootPad; };

    preset.aboveMask = readMask ("grid");
    preset.belowMask = element.hasAttribute ("gridBelow") ? readMask ("gridBelow") : preset.aboveMask;
    preset.direction = getDecimalIntAttribute (element, "direction", 0) != 0 ? 1 : 0;
    preset.scale = juce::jlimit (0, numScales - 1, getDecimalIntAttribute (element, "scale", 0));
    preset.seed = getDecimalIntAttribute (element, "seed", 1);
    return preset;
}

std::optional<UserPresetData> readUserPresetFile (const juce::File& file)
{
    const auto xml = readXmlFile (file);
    return xml != nullptr ? parsePresetXml (*xml) : std::nullopt;
}

bool renameUserPresetFile (const juce::String& id, const juce::String& newName, juce::File& renamedFile)
{
    // A preset without a name is no longer listed, which would hide it from the user.
    if (newName.isEmpty())
        return false;

    for (const auto& entry : scanUserPresets())
    {
        if (entry.id != id)
            continue;

        auto xml = readPresetElement (entry.file);

        if (xml == nullptr)
            return false;

        xml->setAttribute ("name", newName);

        if (! replaceFileViaTemp (*xml, entry.file))
            return false;

        renamedFile = entry.file;
        return true;
    }

    return false;
}

void sortUserPresets (std::vector<UserPresetEntry>& presets)
{
    std::stable_sort (presets.begin(), presets.end(),
                      [] (const UserPresetEntry& a, const UserPresetEntry& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });
}
