#pragma once

#include "Processor/Engine/PadMask.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class Mivo1AudioProcessor;

// One user preset file in a list.
struct UserPresetEntry
{
    juce::String id;
    juce::String name;
    juce::File file;
    int scale = 0;
};

// The content of one preset file.
struct UserPresetData
{
    std::array<float, 10> values{}; // real values, in preset-parameter order
    juce::String id;
    juce::String name;
    int presetIndex = 0;
    PadMask above = PadMasks::rootPad;
    PadMask below = PadMasks::rootPad;
    int scale = 0;
    int seed = 1;
    int belowDirection = 0;
    bool valid = false;
};

// User presets live in "Presets/User" of the application-data folder; files left in the older
// "User Presets" folder are moved there on every call, a name already taken there giving way to a free one.
juce::File getUserPresetFolder();

// The file name (without extension) for a preset name: only letters, digits, blanks, '-' and '_', at most 48; a
// name Windows keeps for a device (CON, NUL, COM1, ...) gets an '_' after it.
juce::String makePresetFileName (const juce::String& presetName);

// Writes the document as replaceWholeFile does: a reader sees either the old or the new complete file, and a
// failed write leaves the old file untouched.
bool replaceFileViaTemp (const juce::XmlElement& element, const juce::File& target);

// The child of "Params" with that "id", whatever its tag; null when there is none.
const juce::XmlElement* findPresetParam (const juce::XmlElement& preset, juce::StringRef parameterId);

// Every readable preset in the user preset folder, and in the older folder those that could not be moved out of
// it, sorted by name ignoring case.
std::vector<UserPresetEntry> scanUserPresets();

// The "Mivo1Preset" element of the processor's current state.
std::unique_ptr<juce::XmlElement> createPresetXml (Mivo1AudioProcessor& processor, const juce::String& id,
                                                   const juce::String& name);

// Saves the processor's state as a user preset. The file of the preset with this id is replaced; a file holding
// anything else is never overwritten, a free name (" 2", " 3", ...) is taken instead.
bool writeUserPresetFile (Mivo1AudioProcessor& processor, const juce::String& id, const juce::String& name,
                          juce::File& writtenFile);

UserPresetData parsePresetXml (const juce::XmlElement& element);

// Reads a preset file and applies it to the processor; false when the file is not a loadable preset.
bool loadUserPresetFile (Mivo1AudioProcessor& processor, const juce::File& file, juce::String& name, juce::String& id);

// Changes the name stored in the preset's file; the file keeps its name.
bool renameUserPresetFile (const juce::String& id, const juce::String& newName, juce::File& renamedFile);

void sortUserPresets (std::vector<UserPresetEntry>& presets);
