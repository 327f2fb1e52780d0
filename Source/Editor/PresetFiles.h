#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurrentPreset;
class EditHistory;
class EmbeddedModal;
class MiniPresetBrowser;
class PatchView;

/** The file actions of the preset browser's row of buttons: save over the current user preset, save the state as
    a new one, rename and delete the current one, each with its dialog pages. None of them makes an undo step but
    delete, which loads the Default preset. Message thread only. */
class PresetFiles
{
public:
    static constexpr int maxNameLength = 48;

    /** Saves the patch that patch captures. */
    PresetFiles (PatchView& patch, EditHistory& history, CurrentPreset& currentPreset, EmbeddedModal& modal,
                 MiniPresetBrowser& browser);

    /** Writes the state into the current user preset's file; nothing when no user preset is current. */
    void saveOverCurrentPreset();

    /** The Save As page, its name field holding the current user preset's name, or empty for a factory preset. */
    void showSavePresetAsDialog();
    void showSavePresetAsDialog (const juce::String& initialName);
    void handleSavePresetAsResult (int buttonId, const juce::StringPairArray& values);

    void showRenamePresetDialog();
    void handleRenamePresetResult (int buttonId, const juce::StringPairArray& values, const juce::String& presetId,
                                   const juce::String& oldName);

    void showDeletePresetDialog();
    void handleDeletePresetResult (int buttonId, const juce::String& presetId);

    /** A page with one "OK" button, replacing any page that shows. */
    void showErrorDialog (const juce::String& title, const juce::String& message);

    /** Removes a preset's file; replaceable in tests, which have no other way to make a removal fail. */
    std::function<bool (const juce::File&)> deletePresetFile = [] (const juce::File& file)
    { return file.deleteFile(); };

private:
    bool isUserPresetSelected() const;
    // The "Name Reserved" or "Name In Use" page; every way of closing it leads to the action.
    void showNamingPage (const juce::String& title, const juce::String& message, std::function<void()> then);
    // A reserved or used name gets its page, which leads back to the naming dialog; true when the name is free.
    bool checkNameIsFree (const juce::String& name, const juce::String& presetId, std::function<void()> reopen);
    // Writes the state as this user preset and makes it current and unedited; on failure the error page shows and
    // nothing else changes.
    bool writePreset (const juce::String& id, const juce::String& name);
    void finishFileChange();

    PatchView& patch;
    EditHistory& history;
    CurrentPreset& currentPreset;
    EmbeddedModal& modal;
    MiniPresetBrowser& browser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetFiles)
    JUCE_DECLARE_NON_COPYABLE (PresetFiles)
};
