// Loads arbitrary bytes as the editor's settings file. Only a "tooltips" member that reads false may turn the
// hover help off, and whatever was read must save and read back the same.

#include "FuzzHome.h"

#include "Editor/EditorSettings.h"
#include "Processor/AppDataFolder.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    useTemporaryHome();
    check (getAppDataFolder().createDirectory().wasOk());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = getSettingsFile();
    check (file.replaceWithData (data, size));

    const auto enabled = loadTooltipsSetting();
    // JSON can spell "false" only as itself or with escapes.
    const auto text = file.loadFileAsString();
    check (enabled || text.containsIgnoreCase ("false") || text.contains ("\\u"));

    check (saveTooltipsSetting (enabled));
    check (loadTooltipsSetting() == enabled);
    return 0;
}
