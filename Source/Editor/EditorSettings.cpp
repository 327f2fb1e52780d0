/*
 * Reads and writes the tooltips setting as a small JSON object in the application-data folder.
 * Reading always yields a value: a missing folder, a missing file, text that fails to parse or a
 * root that is not an object all fall back to tooltips on.
 */
#include "Editor/EditorSettings.h"

#include "Processor/AppDataFolder.h"
#include "Processor/UntrustedJson.h"
#include "Processor/WholeFile.h"

namespace
{
// Every reading of the file goes through here: screened for nesting and numbers before JUCE's reader sees it.
juce::var parseSettingsText (const juce::String& text)
{
    // Text that is rejected or fails to parse becomes an undefined var, which has no dynamic
    // object, so the caller falls back to on.
    return parseUntrustedJson (text).value_or (juce::var());
}

bool readTooltips (const juce::var& value)
{
    if (value.isBool())
        return static_cast<bool> (value);

    if (value.isString())
        return ! value.toString().trim().equalsIgnoreCase ("false");

    // Numbers, null and a missing member all count as on.
    return true;
}
}

juce::File getSettingsFile()
{
    const auto folder = getAppDataFolder();
    // Without an application-data folder the result is an empty File, which both callers treat as
    // no file.
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile ("settings.json");
}

bool loadTooltipsSetting()
{
    const auto file = getSettingsFile();

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return true;

    const auto root = parseSettingsText (file.loadFileAsString());

    if (auto* object = root.getDynamicObject())
        return readTooltips (object->getProperty ("tooltips"));

    return true;
}

bool saveTooltipsSetting (bool enabled)
{
    const auto file = getSettingsFile();

    if (file.getFullPathName().isEmpty() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The var takes a reference to the object and frees it when root goes out of scope; the file
    // is written with this one member only.
    auto* object = new juce::DynamicObject();
    const juce::var root (object);
    object->setProperty ("tooltips", enabled);

    return replaceWholeFile (file, juce::JSON::toString (root, true));
}
