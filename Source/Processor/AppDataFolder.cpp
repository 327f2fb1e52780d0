/*
 * Builds the plug-in's folder under the user's application-data folder, or returns an empty file.
 */
#include "Processor/AppDataFolder.h"

#include "Platform/Platform.h"

juce::File getAppDataFolder()
{
    const auto base = Platform::getUserApplicationDataFolder();

    if (base.getFullPathName().isEmpty())
        return {};

    return base.getChildFile ("BRALOM").getChildFile ("Mivo1");
}
