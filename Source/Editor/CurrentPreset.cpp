/*
 * Tracks which preset the editor is on, factory or user, and a saved baseline snapshot that the
 * current state is compared against to tell whether it has been edited. Each load from a direct
 * pick, a step or Init goes through a discard confirmation when the state is edited. The load is
 * then bracketed by beginOneStepChange and pushUndoSnapshot in the edit history, takes the new
 * identity and marks the result as the baseline. Every change ends in updatePresetLabel, which
 * refreshes the label, its tooltip, the browser's current-row marks and the row buttons from the
 * identity and the dirty state.
 */
#include "Editor/CurrentPreset.h"

#include "Controls/EmbeddedModal.h"
#include "Controls/MiniPresetBrowser.h"
#include "Editor/EditHistory.h"
#include "Editor/OptionalHook.h"
#include "Processor/FactoryPresets.h"
#include "Processor/UntrustedXml.h"

namespace
{
// Reads and parses the whole file, so it costs a disk read for each user preset stepPreset passes
// over.
bool canBeLoaded (const UserPresetEntry& entry)
{
    return readUserPresetFile (entry.file).has_value();
}

// The checks run from coarse to fine, each message assuming the earlier checks passed: a missing
// file, then XML that does not parse, and last a parsed file that readUserPresetFile still
// rejects.
juce::String describeLoadFailure (const UserPresetEntry& entry)
{
    const auto preset = "The file of \"" + entry.name + "\" ";

    if (! entry.file.existsAsFile())
        return preset + "is no longer in the preset folder.";

    if (parseUntrustedXml (entry.file.loadFileAsString()) == nullptr)
        return preset + "is damaged and cannot be read.";

    return preset + "holds no preset values.";
}

// The pointer is into the given vector and is only valid while that vector lives; stepPreset turns
// it into an index by subtracting data().
const UserPresetEntry* findById (const std::vector<UserPresetEntry>& presets, const juce::String& id)
{
    const auto entry = std::find_if (presets.begin(), presets.end(), [&] (const auto& e) { return e.id == id; });
    return entry != presets.end() ? &*entry : nullptr;
}

void setVisibleAndEnabled (juce::Button& button, bool visible, bool enabled)
{
    button.setVisible (visible);
    button.setEnabled (enabled);
}
}

CurrentPreset::CurrentPreset (ProcessorParts processorParts, PresetIdentity& identityToUse, EditHistory& historyToUse,
                              Views viewsToUse)
    : processor (processorParts)
    , identity (identityToUse)
    , history (historyToUse)
    , views (viewsToUse)
{
}

// Also writes the processor's copy of the identity, which is what refreshSavedBaseline reads back;
// takeFactoryPreset leaves that copy as it is, so followExternalPresetChange clears it itself.
void CurrentPreset::takeUserPreset (const juce::String& id, const juce::String& name)
{
    identity.isUserPreset = true;
    identity.userPresetId = id;
    identity.userPresetName = name;
    processor.userPresetIdentity.setUserPresetIdentity (id, name);
}

void CurrentPreset::takeFactoryPreset()
{
    identity.isUserPreset = false;
    identity.userPresetId = {};
    identity.userPresetName = {};
}

void CurrentPreset::refreshSavedBaseline()
{
    juce::String id, name;

    // The name is taken from the file, not from the stored identity; if the id is no longer in the
    // folder or its file does not read, the editor falls back to the factory preset at the
    // history's index.
    if (processor.userPresetIdentity.getUserPresetIdentity (id, name))
    {
        if (const auto data = readUserPresetBaseline (id))
        {
            takeUserPreset (id, data->userPresetName);
            setBaselineFromPresetData (*data);
            return;
        }
    }

    takeFactoryPreset();
    setBaselineFromFactoryPreset();
}

std::optional<UserPresetData> CurrentPreset::readUserPresetBaseline (const juce::String& id) const
{
    // Rescans the preset folder on every call rather than using the browser's list.
    const auto presets = scanUserPresets();

    if (const auto* entry = findById (presets, id))
        return readUserPresetFile (entry->file);

    return {};
}

void CurrentPreset::setBaselineFromPresetData (const UserPresetData& data)
{
    setBaseline (data);
}

void CurrentPreset::setBaselineFromFactoryPreset()
{
    // The index is clamped, for example -1 to 0 and numFactoryPresets to numFactoryPresets - 1.
    setBaseline (getFactoryPatch (juce::jlimit (0, numFactoryPresets - 1, history.getCurrentFactoryIndex())));
}

// What the preset holds, as loading it would leave the processor.
void CurrentPreset::setBaseline (const PatchState& preset)
{
    EditSnapshot baseline;
    // Only the PatchState part of the snapshot is assigned; the snapshot's other members keep
    // their defaults.
    static_cast<PatchState&> (baseline) = processor.patch.asApplied (preset);
    identity.savedBaseline = baseline;
    identity.hasBaseline = true;
}

void CurrentPreset::markStateSaved()
{
    // Taken after the patch is applied, so the state just loaded compares as clean.
    identity.savedBaseline = history.captureSnapshot();
    identity.hasBaseline = true;
}

bool CurrentPreset::isPresetDirty() const
{
    // Without a baseline nothing ever counts as edited.
    return identity.hasBaseline && ! playAlike (history.captureSnapshot(), identity.savedBaseline);
}

void CurrentPreset::followExternalPresetChange()
{
    takeFactoryPreset();
    processor.userPresetIdentity.setUserPresetIdentity ({}, {});
    setBaselineFromFactoryPreset();
    updatePresetLabel();
}

void CurrentPreset::selectFactoryPreset (int index)
{
    // The history step is opened before the patch changes, so the undo snapshot pushed after the
    // load covers the whole switch.
    history.beginOneStepChange();
    processor.patch.forceLoadFactoryPreset (juce::jlimit (0, numFactoryPresets - 1, index));
    callIfSet (onDirectionChanged);
    takeFactoryPreset();
    markStateSaved();
    history.pushUndoSnapshot (true);
    finishLoad();
}

void CurrentPreset::finishLoad()
{
    views.browser.scrollToCurrentPreset();
    updatePresetLabel();
    callIfSet (onPresetLoaded);
}

void CurrentPreset::loadUserPreset (const juce::String& id)
{
    const auto presets = scanUserPresets();
    const auto* entry = findById (presets, id);

    // Still in the browser's list, but no longer listed in the folder: its file went or stopped reading as a preset.
    if (entry == nullptr)
    {
        if (const auto* shown = findById (views.browser.userPresets, id))
            reportLoadFailure (*shown);

        return;
    }

    history.beginOneStepChange();
    const auto preset = readUserPresetFile (entry->file);

    if (! preset)
    {
        // The history step already opened is closed with false when the file fails to read, before
        // the failure is reported.
        history.pushUndoSnapshot (false);
        reportLoadFailure (*entry);
        return;
    }

    processor.patch.applyPatch (*preset);
    takeUserPreset (preset->userPresetId, preset->userPresetName);
    markStateSaved();
    history.pushUndoSnapshot (true);
    finishLoad();
}

void CurrentPreset::reportLoadFailure (const UserPresetEntry& entry)
{
    if (onUserPresetLoadFailed)
        onUserPresetLoadFailed (describeLoadFailure (entry));
}

// A null action does nothing and a clean state runs it at once. While a dialog is already showing,
// the request is dropped without running the action.
void CurrentPreset::confirmDiscardEdits (std::function<void()> action)
{
    if (! action)
        return;

    if (! isPresetDirty())
    {
        action();
        return;
    }

    if (views.modal.isVisible())
        return;

    DialogPageSpec page;
    page.title = "Unsaved Preset Edits";
    page.message = "This preset has unsaved edits.\nDiscard them and continue?";
    page.buttons.add ({ "Cancel", 0, true, false });
    page.buttons.add ({ "Discard", 1, false, true });
    page.defaultButtonId = 0;
    page.cancelButtonId = 0;
    page.escapeCancels = true;
    page.returnAccepts = true;

    // Only Discard (id 1) runs the action. The weak reference keeps it from running once this
    // object has gone, since callers' actions capture this.
    views.modal.showPage (page,
                          [weak = juce::WeakReference<CurrentPreset> (this), action] (int id, const auto&)
                          {
                              if (weak != nullptr && id == 1)
                                  action();
                          });
}

void CurrentPreset::loadFactoryPresetWithConfirm (int index)
{
    // Clamped before the comparison, so an out-of-range index that clamps to the current clean
    // preset does nothing.
    const auto target = juce::jlimit (0, numFactoryPresets - 1, index);

    if (! identity.isUserPreset && target == history.getCurrentFactoryIndex() && ! isPresetDirty())
        return;

    confirmDiscardEdits ([this, target] { selectFactoryPreset (target); });
}

void CurrentPreset::loadUserPresetWithConfirm (const juce::String& id)
{
    if (identity.isUserPreset && identity.userPresetId == id && ! isPresetDirty())
        return;

    confirmDiscardEdits ([this, id] { loadUserPreset (id); });
}

void CurrentPreset::initPreset()
{
    if (! identity.isUserPreset && history.getCurrentFactoryIndex() == 0 && ! isPresetDirty())
        return;

    confirmDiscardEdits ([this] { selectFactoryPreset (0); });
}

// Positions form a ring: factory presets 0 to numFactoryPresets - 1, then the scanned user presets
// in folder order. With 10 factory and 3 user presets, stepping +1 from 9 gives 10 (user 0), or 11
// if user 0 cannot be loaded. Stepping -1 from 0 gives (0 - 1 + 13) % 13 = 12.
void CurrentPreset::stepPreset (int step)
{
    const auto presets = scanUserPresets();
    const auto total = numFactoryPresets + (int) presets.size();
    auto position = juce::jlimit (0, numFactoryPresets - 1, history.getCurrentFactoryIndex());

    if (identity.isUserPreset)
    {
        // A user preset no longer on disk steps from the factory index its state holds.
        if (const auto* entry = findById (presets, identity.userPresetId))
            position = numFactoryPresets + (int) (entry - presets.data());
    }

    // The factory presets always load, so the ring always has somewhere to stop.
    auto next = position;

    // A step of zero or less moves backwards. Adding total keeps the modulo operand non-negative.
    do
        next = (next + (step <= 0 ? -1 : 1) + total) % total;
    while (next >= numFactoryPresets && ! canBeLoaded (presets[(size_t) (next - numFactoryPresets)]));

    if (next < numFactoryPresets)
        loadFactoryPresetWithConfirm (next);
    else
        loadUserPresetWithConfirm (presets[(size_t) (next - numFactoryPresets)].id);
}

void CurrentPreset::updatePresetLabel()
{
    const auto index = juce::jlimit (0, numFactoryPresets - 1, history.getCurrentFactoryIndex());
    const auto dirty = isPresetDirty();

    // The edited mark is appended after the name, which the label may have to shorten.
    auto text = identity.isUserPreset ? identity.userPresetName : getFactoryPresetName (index);

    if (dirty)
        text << editedMark;

    views.label.setText (text, juce::dontSendNotification);

    views.label.setTooltip (getLabelTooltip (text, index, dirty));

    updateBrowserMarks (index, dirty);
    updatePresetRowButtons();
}

// The label may have to shorten the name before the edited mark; its tooltip always has the whole of both.
juce::String CurrentPreset::getLabelTooltip (const juce::String& labelText, int factoryIndex, bool dirty) const
{
    // User presets get a "User | " prefix. Factory presets show their description, with the label
    // text first only while edited.
    if (identity.isUserPreset)
        return "User | " + labelText;

    const auto description = getFactoryPresetDescription (factoryIndex);

    if (description.isEmpty())
        return labelText;

    return dirty ? labelText + " | " + description : description;
}

// Repaints the list only when what it shows changes; the shown* members cache the last values
// written. For a user preset the browser's factory index is left as it was.
void CurrentPreset::updateBrowserMarks (int factoryIndex, bool dirty)
{
    auto& browser = views.browser;

    if (identity.isUserPreset)
    {
        if (identity.userPresetId != shownUserPresetId || dirty != shownDirty)
        {
            browser.currentUserPresetId = identity.userPresetId;
            browser.currentIsEdited = dirty;
            browser.listBox.repaint();
        }
    }
    else if (shownUserPresetId.isNotEmpty() || factoryIndex != shownFactoryIndex || dirty != shownDirty)
    {
        browser.currentFactoryIndex = factoryIndex;
        browser.currentUserPresetId = {};
        browser.currentIsEdited = dirty;
        browser.listBox.repaint();
    }

    shownFactoryIndex = factoryIndex;
    shownUserPresetId = identity.isUserPreset ? identity.userPresetId : juce::String();
    shownDirty = dirty;
}

void CurrentPreset::updatePresetRowButtons()
{
    // Save, rename and delete need a user preset with an id. The browser button is hidden while
    // the row shows, and the row's buttons are disabled while hidden.
    const auto rowShown = browserOpen;
    const auto userSelected = identity.isUserPreset && identity.userPresetId.isNotEmpty();

    setVisibleAndEnabled (views.browserButton, ! browserOpen, true);
    setVisibleAndEnabled (views.closeBrowserButton, rowShown, rowShown);
    setVisibleAndEnabled (views.saveButton, rowShown, rowShown && userSelected);
    setVisibleAndEnabled (views.saveAsButton, rowShown, rowShown);
    setVisibleAndEnabled (views.renameButton, rowShown, rowShown && userSelected);
    setVisibleAndEnabled (views.deleteButton, rowShown, rowShown && userSelected);
}

void CurrentPreset::setPresetBrowserOpen (bool open)
{
    if (open == browserOpen)
        return;

    browserOpen = open;
    views.browserButton.setToggleState (open, juce::dontSendNotification);
    views.browserButton.setTooltip (open ? "Close the preset browser." : "Open the preset browser.");

    // Favourites and the list are reloaded before the label update, so the marks are written into
    // the fresh rows.
    if (open)
    {
        processor.favourites.reload();
        refreshPresetList();
    }

    updatePresetLabel();
    updatePresetRowButtons();
    callIfSet (onLayoutChanged);

    if (! open)
        return;

    // Only once the layout has given the list its size can it tell which rows it shows.
    views.browser.scrollToCurrentPreset();

    // Focus is only taken when the list is actually on screen.
    if (views.browser.listBox.isShowing())
        views.browser.listBox.grabKeyboardFocus();
}

void CurrentPreset::refreshPresetList()
{
    views.browser.userPresets = scanUserPresets();
    views.browser.rebuildRows();
}

bool CurrentPreset::isFavouritePreset (const juce::String& id) const
{
    const auto trimmed = id.trim();

    // Ids are trimmed first. Empty ids and the two default ids, in any letter case, are never
    // favourites.
    if (trimmed.isEmpty() || trimmed.equalsIgnoreCase ("factory.default") || trimmed.equalsIgnoreCase ("default"))
        return false;

    return processor.favourites.getIds().contains (trimmed);
}

bool CurrentPreset::setFavourite (const juce::String& id, bool favourite)
{
    return processor.favourites.setFavourite (id, favourite);
}
