#pragma once

#include <juce_core/juce_core.h>

// Editors made by tests look for their update on the loopback interface, where nothing answers, so that no test
// ever reaches out to the maker's site.
inline juce::URL unreachableManifestUrl()
{
    return juce::URL ("http://127.0.0.1:9/content/plugins/Mivo1/manifest.json");
}
