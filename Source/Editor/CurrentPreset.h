#pragma once

#include "Editor/EditSnapshot.h"
#include "Processor/UserPresets.h"
#include "Processor/Views/FavouritesView.h"
#include "Processor/Views/PatchView.h"
#include "Processor/Views/UserPresetIdentityView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditHistory;
class EmbeddedModal;
class MiniPresetBrowser;

/** Which preset is current in the editor (a factory preset by the "preset" parameter, or a user preset by id and
    name), the state it was loaded or saved with, loading and stepping with a warning before unsaved edits are lost,
    the preset label with its edited mark, and the preset browser with its row of buttons. Message thread only. */
class CurrentPreset
{
public:
    /** The controls this class keeps in step; all of them belong to the editor. */
    struct Views
    {
        juce::Label& label;
        MiniPresetBrowser& browser;
        juce::Button& browserButton;
        juce::Button& closeBrowserButton;
        juce::Button& saveButton;
        juce::Button& saveAsButton;
        juce::Button& renameButton;
        juce::Button& deleteButton;
        EmbeddedModal& modal;
    };

    /** The parts of the processor this class reads and changes. */
    struct ProcessorParts
    {
        UserPresetIdentityView& userPresetIdentity;
        PatchView& patch;
        FavouritesView& favourites;
    };

    /** Keeps the views in step with the identity and the processor's patch; history records the loads. */
    CurrentPreset (ProcessorParts processor, PresetIdentity& identity, EditHistory& history, Views views);

    /** Follows the preset's name in the label while it has unsaved edits. */
    static inline const juce::String editedMark{ " (edited)" };

    /** The browser opened or closed: the editor lays itself out again. */
    std::function<void()> onLayoutChanged;
    /** A load changed the active map's direction. */
    std::function<void()> onDirectionChanged;
    /** A preset was loaded: the editor refreshes everything that shows the state. */
    std::function<void()> onPresetLoaded;
    /** A user preset the user chose could not be loaded; the reason is one line for the user. */
    std::function<void (const juce::String& reason)> onUserPresetLoadFailed;

    bool isUserPreset() const noexcept { return identity.isUserPreset; }
    const juce::String& getUserPresetId() const noexcept { return identity.userPresetId; }
    const juce::String& getUserPresetName() const noexcept { return identity.userPresetName; }
    const EditSnapshot& getSavedBaseline() const noexcept { return identity.savedBaseline; }
    bool hasBaseline() const noexcept { return identity.hasBaseline; }
    bool isBrowserOpen() const noexcept { return browserOpen; }

    /** Takes the processor's user-preset identity when its file is still readable, else the factory preset. */
    void refreshSavedBaseline();
    std::optional<UserPresetData> readUserPresetBaseline (const juce::String& id) const;
    void setBaselineFromPresetData (const UserPresetData& data);
    void setBaselineFromFactoryPreset();
    void markStateSaved();
    bool isPresetDirty() const;

    /** Makes the user preset with this id and name current, in the editor and in the processor. */
    void takeUserPreset (const juce::String& id, const juce::String& name);

    /** The "preset" parameter was changed outside the editor: the factory preset it names is current. */
    void followExternalPresetChange();

    /** Loads a factory preset, even the current one, as one undo step. */
    void selectFactoryPreset (int index);
    /** Loads the user preset with this id from its file as one undo step. A file that cannot be loaded changes
        nothing and is reported; an id that no list knows does nothing. */
    void loadUserPreset (const juce::String& id);
    /** Runs the action at once when the preset has no unsaved edits, else after the user chose to discard them. */
    void confirmDiscardEdits (std::function<void()> action);
    /** Loads a preset unless it is the current one without edits. */
    void loadFactoryPresetWithConfirm (int index);
    void loadUserPresetWithConfirm (const juce::String& id);
    /** One step through the ring of the factory presets, then the user presets by name, past any user preset whose
        file cannot be loaded. */
    void stepPreset (int step);
    /** The "Init" button: back to the Default preset, unless it is current without edits. */
    void initPreset();

    void updatePresetLabel();
    void updatePresetRowButtons();
    void setPresetBrowserOpen (bool open);
    void refreshPresetList();

    bool isFavouritePreset (const juce::String& id) const;
    bool setFavourite (const juce::String& id, bool favourite);

private:
    void takeFactoryPreset();
    void setBaseline (const PatchState& preset);
    void finishLoad();
    juce::String getLabelTooltip (const juce::String& labelText, int factoryIndex, bool dirty) const;
    void updateBrowserMarks (int factoryIndex, bool dirty);
    void reportLoadFailure (const UserPresetEntry& entry);

    ProcessorParts processor;
    PresetIdentity& identity;
    EditHistory& history;
    Views views;
    bool browserOpen = false;

    // What the label last wrote into the browser's current-preset marks.
    int shownFactoryIndex = -1;
    juce::String shownUserPresetId;
    bool shownDirty = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CurrentPreset)
    JUCE_DECLARE_NON_COPYABLE (CurrentPreset)
};
