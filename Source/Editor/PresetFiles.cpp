/*
 * Saves, renames and deletes user presets through dialogs on the embedded modal. Each dialog
 * callback holds a weak reference, so an answer that arrives after this object is gone is dropped.
 * Rename and delete capture the preset's id and name when the dialog opens. A proposed name is
 * checked against the factory names and the other user presets, ignoring case; a clash shows a
 * notice whose OK reopens the naming dialog. Each successful file change ends in finishFileChange,
 * which refreshes the list, scrolls the browser and updates the label.
 */
#include "Editor/PresetFiles.h"

#include "Controls/EmbeddedModal.h"
#include "Controls/MiniPresetBrowser.h"
#include "Editor/CurrentPreset.h"
#include "Editor/EditHistory.h"
#include "Processor/FactoryPresets.h"
#include "Processor/UserPresets.h"
#include "Processor/Views/PatchView.h"

#include <algorithm>

namespace
{
constexpr int cancelId = 0, acceptId = 1;

// Compares against every factory name, ignoring case, so a name that differs from a factory name
// only in letter case is reserved too.
bool isReservedName (const juce::String& name)
{
    for (int index = 0; index < numFactoryPresets; ++index)
        if (name.compareIgnoreCase (getFactoryPresetName (index)) == 0)
            return true;

    return false;
}

// A user preset other than the one with presetId already has the name, ignoring case.
bool isNameUsedByAnother (const juce::String& name, const juce::String& presetId)
{
    // Scans the user preset files again on each call, so the check sees the files as they are now.
    const auto presets = scanUserPresets();
    return std::any_of (presets.begin(), presets.end(),
                        [&] (const UserPresetEntry& entry)
                        { return entry.id != presetId && entry.name.compareIgnoreCase (name) == 0; });
}

// Escape and Return are both enabled; which button each one answers with is set by the two ids.
DialogPageSpec makePage (const juce::String& title, const juce::String& message, int defaultButtonId,
                         int cancelButtonId)
{
    DialogPageSpec page;
    page.title = title;
    page.message = message;
    page.defaultButtonId = defaultButtonId;
    page.cancelButtonId = cancelButtonId;
    page.escapeCancels = true;
    page.returnAccepts = true;
    return page;
}

DialogFieldSpec makeNameField (const juce::String& initialText)
{
    DialogFieldSpec field;
    field.name = "name";
    field.placeholder = "Preset name";
    field.initialText = initialText;
    field.maxLength = PresetFiles::maxNameLength;
    return field;
}

juce::String typedName (const juce::StringPairArray& values)
{
    // Trimmed, so a name made only of spaces is empty and gets ignored by the callers.
    return values["name"].trim();
}
}

PresetFiles::PresetFiles (PatchView& patchToUse, EditHistory& historyToUse, CurrentPreset& currentPresetToUse,
                          EmbeddedModal& modalToUse, MiniPresetBrowser& browserToUse)
    : patch (patchToUse)
    , history (historyToUse)
    , currentPreset (currentPresetToUse)
    , modal (modalToUse)
    , browser (browserToUse)
{
}

bool PresetFiles::isUserPresetSelected() const
{
    // A user preset without an id does not count as selected, so save-over, rename and delete do
    // nothing for it.
    return currentPreset.isUserPreset() && currentPreset.getUserPresetId().isNotEmpty();
}

//==============================================================================
void PresetFiles::saveOverCurrentPreset()
{
    if (isUserPresetSelected())
        writePreset (currentPreset.getUserPresetId(), currentPreset.getUserPresetName());
}

bool PresetFiles::writePreset (const juce::String& id, const juce::String& name)
{
    // Commits any pending edit first and suppresses tracking while the file is written.
    history.beginOneStepChange();
    juce::File written;
    const auto saved = writeUserPresetFile (patch.capturePatch(), id, name, written);

    if (saved)
    {
        // On success this preset becomes current and counts as saved. The history's stored
        // baseline for the id is replaced, so later comparisons use the saved state.
        currentPreset.takeUserPreset (id, name);
        currentPreset.markStateSaved();
        history.replaceStoredBaseline (id, currentPreset.getSavedBaseline());
    }

    // The reference takes the saved preset's identity; no step is made.
    history.pushUndoSnapshot (false);

    // The error page opens only after the history has ended its suppression above.
    if (! saved)
    {
        showErrorDialog ("Could Not Save Preset", "The preset file could not be written.");
        return false;
    }

    finishFileChange();
    return true;
}

void PresetFiles::finishFileChange()
{
    currentPreset.refreshPresetList();
    browser.scrollToCurrentPreset();
    currentPreset.updatePresetLabel();
}

//==============================================================================
void PresetFiles::showSavePresetAsDialog()
{
    // A factory preset starts the dialog with an empty name.
    showSavePresetAsDialog (currentPreset.isUserPreset() ? currentPreset.getUserPresetName() : juce::String());
}

void PresetFiles::showSavePresetAsDialog (const juce::String& initialName)
{
    if (modal.isVisible())
        return;

    auto page =
        makePage ("Save Preset As", "Save the current settings as a new user preset. Factory names are reserved.",
                  acceptId, cancelId);
    page.fields.add (makeNameField (initialName));
    page.addButton ({ "Cancel", cancelId, false, false });
    page.addButton ({ "Save", acceptId, true, false });

    modal.showPage (page,
                    [weak = juce::WeakReference<PresetFiles> (this)] (int id, const juce::StringPairArray& values)
                    {
                        if (auto* self = weak.get())
                            self->handleSavePresetAsResult (id, values);
                    });
}

void PresetFiles::handleSavePresetAsResult (int buttonId, const juce::StringPairArray& values)
{
    const auto name = typedName (values);

    // Cancel, or a blank name, closes the dialog without reopening it.
    if (buttonId != acceptId || name.isEmpty())
        return;

    // On a clash, OK reopens this dialog holding the typed name so it can be edited. A free name
    // is saved under a new random id.
    if (checkNameIsFree (name, {}, [this, name] { showSavePresetAsDialog (name); }))
        writePreset (juce::Uuid().toString(), name);
}

bool PresetFiles::checkNameIsFree (const juce::String& name, const juce::String& presetId, std::function<void()> reopen)
{
    if (isReservedName (name))
    {
        showNamingPage ("Name Reserved", "That name belongs to a factory preset. Choose a different name.",
                        std::move (reopen));
        return false;
    }

    if (isNameUsedByAnother (name, presetId))
    {
        showNamingPage ("Name In Use", "A user preset already uses that name. Choose a different name.",
                        std::move (reopen));
        return false;
    }

    return true;
}

void PresetFiles::showNamingPage (const juce::String& title, const juce::String& message, std::function<void()> then)
{
    // OK is both the default and the cancel button, so Return, Escape and OK all run then.
    auto page = makePage (title, message, acceptId, acceptId);
    page.addButton ({ "OK", acceptId, true, false });

    modal.showPage (page,
                    [weak = juce::WeakReference<PresetFiles> (this), then] (int, const juce::StringPairArray&)
                    {
                        // then runs only while this object still exists.
                        if (weak != nullptr)
                            then();
                    });
}

//==============================================================================
void PresetFiles::showRenamePresetDialog()
{
    if (! isUserPresetSelected() || modal.isVisible())
        return;

    auto page = makePage ("Rename Preset", "Choose a new name. Factory names are reserved.", acceptId, cancelId);
    page.fields.add (makeNameField (currentPreset.getUserPresetName()));
    page.addButton ({ "Cancel", cancelId, false, false });
    page.addButton ({ "Rename", acceptId, true, false });

    // Id and name are taken now, so the rename applies to this preset even if another one becomes
    // current meanwhile.
    modal.showPage (page,
                    [weak = juce::WeakReference<PresetFiles> (this), id = currentPreset.getUserPresetId(),
                     name = currentPreset.getUserPresetName()] (int buttonId, const juce::StringPairArray& values)
                    {
                        if (auto* self = weak.get())
                            self->handleRenamePresetResult (buttonId, values, id, name);
                    });
}

void PresetFiles::handleRenamePresetResult (int buttonId, const juce::StringPairArray& values,
                                            const juce::String& presetId, const juce::String& oldName)
{
    const auto newName = typedName (values);

    // A change of letter case alone is no rename.
    if (buttonId != acceptId || newName.isEmpty() || newName.equalsIgnoreCase (oldName))
        return;

    // On a clash, OK reopens the rename dialog for whichever user preset is current then, with its
    // stored name.
    if (! checkNameIsFree (newName, presetId, [this] { showRenamePresetDialog(); }))
        return;

    juce::File renamed;

    if (! renameUserPresetFile (presetId, newName, renamed))
    {
        showErrorDialog ("Could Not Rename Preset", "The preset file could not be updated.");
        return;
    }

    // Keeps the name the edit history stores for this preset in step with the file.
    history.renameStoredPreset (presetId, newName);

    // The host may have chosen another preset while the page showed; that one stays current.
    if (currentPreset.isUserPreset() && currentPreset.getUserPresetId() == presetId)
        currentPreset.takeUserPreset (presetId, newName);

    finishFileChange();
}

//==============================================================================
void PresetFiles::showDeletePresetDialog()
{
    if (! isUserPresetSelected() || modal.isVisible())
        return;

    auto page =
        makePage ("Delete Preset",
                  "Delete \"" + currentPreset.getUserPresetName() + "\"?\nThis removes it from your user presets.",
                  cancelId, cancelId);
    page.addButton ({ "Cancel", cancelId, false, false });
    page.addButton ({ "Delete", acceptId, false, true });

    modal.showPage (page,
                    [weak = juce::WeakReference<PresetFiles> (this),
                     id = currentPreset.getUserPresetId()] (int buttonId, const juce::StringPairArray&)
                    {
                        if (auto* self = weak.get())
                            self->handleDeletePresetResult (buttonId, id);
                    });
}

void PresetFiles::handleDeletePresetResult (int buttonId, const juce::String& presetId)
{
    if (buttonId != acceptId)
        return;

    const auto presets = scanUserPresets();
    // A preset whose file is no longer found counts as deleted.
    const auto entry =
        std::find_if (presets.begin(), presets.end(), [&] (const UserPresetEntry& e) { return e.id == presetId; });
    const auto deleted = entry == presets.end() || deletePresetFile (entry->file);

    // The list is refreshed whether or not the deletion worked.
    currentPreset.refreshPresetList();

    // A file that stayed is no deleted preset: it stays current, and the user is told.
    if (! deleted)
    {
        showErrorDialog ("Could Not Delete Preset", "The preset file could not be removed.");
        return;
    }

    // After a deletion, factory preset 0 becomes current.
    currentPreset.selectFactoryPreset (0);
}

//==============================================================================
void PresetFiles::showErrorDialog (const juce::String& title, const juce::String& message)
{
    // OK is the only button, both default and cancel, and no callback follows.
    auto page = makePage (title, message, acceptId, acceptId);
    page.addButton ({ "OK", acceptId, true, false });
    modal.showPage (page, nullptr);
}
