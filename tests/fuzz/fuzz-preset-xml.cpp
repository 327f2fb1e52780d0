// Parses arbitrary text as a user preset file. A preset that parses as valid must hold values in range.

#include "FuzzHome.h"

#include "Processor/FactoryPresets.h"
#include "Processor/UntrustedXml.h"
#include "Processor/UserPresets.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Read as a preset file is, through a memory stream (UTF-8, or another encoding when it is not valid UTF-8).
    // JUCE's decoding reads one byte past a text that holds only a byte-order mark; the stream always has room.
    juce::MemoryOutputStream file;
    file.write (data, size);
    const auto xml = parseUntrustedXml (file.toString());

    if (xml == nullptr)
        return 0;

    const auto preset = parsePresetXml (*xml);

    if (! preset)
        return 0;

    check (preset->userPresetId.isNotEmpty() && preset->userPresetName.isNotEmpty());
    check (preset->presetIndex >= 0 && preset->presetIndex < numFactoryPresets);
    check (preset->scale >= 0 && preset->scale < numScales);
    check (preset->direction == 0 || preset->direction == 1);
    check ((preset->aboveMask & PadMasks::rootPad) != 0 && (preset->belowMask & PadMasks::rootPad) != 0);

    for (auto value : preset->values)
        check (std::isfinite (value));

    return 0;
}
