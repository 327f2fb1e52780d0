#pragma once

#include "HostSupport.h"

// Asks the loaded plug-in to write the phrase that plays now (a key must be held) as its MIDI file; fails when
// the plug-in has no such interface or writes nothing.
void writePhraseFile (juce::AudioPluginInstance& plugin, const juce::String& path);
