#pragma once

#include "Processor/PatchState.h"
#include "Processor/Views/PresetListing.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The content of one preset file: a patch that names its user preset by the file's id and name. */
using UserPresetData = PatchState;

/** User presets live in "Presets/User" of the application-data folder; files left in the older
    "User Presets" folder are moved there on every call, a name already taken there giving way to a free one. */
juce::File getUserPresetFolder();

/** The file name (without extension) for a preset name: only letters, digits, blanks, '-' and '_', at most 48; a
    name Windows keeps for a device (CON, NUL, COM1, ...) gets an '_' after it. */
juce::String makePresetFileName (const juce::String& presetName);

/** Writes the document as replaceWholeFile does: a reader sees either the old or the new complete file, and a
    failed write leaves the old file untouched. */
bool replaceFileViaTemp (const juce::XmlElement& element, const juce::File& target);

/** The child of "Params" with that "id", whatever its tag; null when there is none. */
const juce::XmlElement* findPresetParam (const juce::XmlElement& preset, juce::StringRef parameterId);

/** Every readable preset in the user preset folder, and in the older folder those that could not be moved out of
    it, sorted by name ignoring case. */
std::vector<UserPresetEntry> scanUserPresets();

/** The "Mivo1Preset" element that saves this patch as the user preset with this id and name. */
std::unique_ptr<juce::XmlElement> createPresetXml (const PatchState& patch, const juce::String& id,
                                                   const juce::String& name);

/** Saves a patch as a user preset. The file of the preset with this id is replaced; a file holding anything else is
    never overwritten, a free name (" 2", " 3", ...) is taken instead. */
bool writeUserPresetFile (const PatchState& patch, const juce::String& id, const juce::String& name,
                          juce::File& writtenFile);

/** The preset an element holds; nothing when it is no preset (another root, no "Params", no id or no name). */
std::optional<UserPresetData> parsePresetXml (const juce::XmlElement& element);

/** The preset a file holds; nothing when the file is not a loadable preset. */
std::optional<UserPresetData> readUserPresetFile (const juce::File& file);

/** Changes the name stored in the preset's file; the file keeps its name. */
bool renameUserPresetFile (const juce::String& id, const juce::String& newName, juce::File& renamedFile);

/** Sorts by name ignoring case; presets of the same name keep their order. */
void sortUserPresets (std::vector<UserPresetEntry>& presets);
