/*
 * Keeps the editor's controls in step with the processor and handles key, mouse and visibility
 * events. Patch notifications arrive in changeListenerCallback, which re-reads the parameter
 * controls when the patch version moved and defers the rest to handleAsyncUpdate. The timer
 * watches for a host state restore, commits pending edits and drives the update check. A restore
 * shows up as a changed restore count and makes startOver take the processor's state as a fresh
 * saved baseline with no history. The cached scale, direction, patch version and factory index
 * limit the costlier refreshes to times when those values actually change.
 */
#include "Editor/EditorComponent.h"

#include "Controls/ThemePalette.h"
#include "Processor/Engine/PadMask.h"

namespace
{
// Only Shift, Ctrl and Alt are tested; any other modifier flag is ignored.
bool hasNoModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
}

void EditorComponent::refreshFromProcessor()
{
    // The playing state is pushed on every refresh; the grid mask is pushed only when the scale or
    // the direction changed.
    gridPanel.setPlaying (playDisplay.isSounding());

    const auto scale = patchModel.getScaleIndex();
    const auto direction = patchModel.getGridDirection();

    if (scale != cachedScale || direction != cachedDirection)
    {
        cachedScale = scale;
        cachedDirection = direction;
        // Any nonzero direction counts as the same direction for the mask, and the root pad is
        // always allowed.
        const auto allowed = scaleIntervalMask (scale, direction != 0) | PadMasks::rootPad;

        // Even after a scale change, the lock icon and the animation are reset only when the
        // resulting mask actually differs.
        if (allowed != gridPanel.inScaleMask)
        {
            gridPanel.inScaleMask = allowed;
            gridPanel.loadLockIcon();
            gridPanel.resetPlayAnimation();
        }

        padMapActions.updateScaleLabel();
        padMapActions.updateAboveBelowToggle();
    }

    currentPreset.updatePresetLabel();
    updateMidiDragButton();
}

void EditorComponent::updateMidiDragButton()
{
    // Three cases: no active roots, roots with an empty phrase, or roots with notes. Only the last
    // one enables dragging.
    const auto hasRoots = phraseFile.hasActiveRoots();
    const auto hasNotes = phraseFile.hasNotes();

    midiDragButton.setEnabled (hasRoots && hasNotes);
    midiDragButton.setTooltip (! hasRoots ? "Hold a note to drag MIDI."
                               : hasNotes ? "Drag the phrase out as MIDI."
                                          : "This phrase has no notes to drag.");
    // A disabled drag button gets the plain arrow and a dimmed picture.
    setPointingHand (midiDragButton, midiDragButton.isEnabled());
    midiDragButton.setAlpha (midiDragButton.isEnabled() ? 1.0f : ControlColours::disabledPictureStrength);
}

void EditorComponent::refreshControlStates()
{
    // Runs once the last modal page has closed. Every listed control is enabled first, then the
    // drag and undo/redo buttons take their real state, which may disable them again.
    for (auto* control : std::initializer_list<juce::Component*>{
             &prevPresetButton, &nextPresetButton, &presetLabel,     &divisionStrip,    &feelStrip,   &densitySlider,
             &leapSlider,       &rhythmSlider,     &oscillatorStrip, &cutoffSlider,     &decaySlider, &volumeSlider,
             &gridPanel,        &randomizeButton,  &newSeedButton,   &clearMapButton,   &scaleButton, &helpButton,
             &browserButton,    &undoButton,       &redoButton,      &aboveBelowToggle, &initButton })
        control->setEnabled (true);

    updateMidiDragButton();
    updateUndoRedoButtons();
}

void EditorComponent::updateUndoRedoButtons()
{
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());

    // An undo or redo button with nothing to do shows the plain arrow.
    for (auto* button : { &undoButton, &redoButton })
        setPointingHand (*button, button->isEnabled());
}

void EditorComponent::setPointingHand (juce::Component& component, bool pointing)
{
    component.setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

bool EditorComponent::startOverIfStateRestored()
{
    // Comparing counts instead of a flag means any number of restores between two checks leads to
    // a single start-over.
    if (patchChanges.getStateRestoreCount() == lastStateRestoreCount)
        return false;

    startOver();
    return true;
}

void EditorComponent::startOver()
{
    // Storing the count first makes later checks return false until the host restores again.
    lastStateRestoreCount = patchChanges.getStateRestoreCount();
    currentPreset.refreshSavedBaseline();
    history.forgetAll();
    // -1 forces refreshFromProcessor to reapply the scale mask, the scale label and the
    // above/below toggle.
    cachedScale = -1;
    gridPanel.resetPlayAnimation();
    refreshFromProcessor();
    currentPreset.updatePresetLabel();
    updateUndoRedoButtons();
}

void EditorComponent::timerCallback()
{
    // While hidden, restore checks, edit commits and update checks wait until the editor shows
    // again.
    if (! isOnScreen())
        return;

    startOverIfStateRestored();
    updateCheck.sweepRequestTimeouts();

    // A pending edit is committed only once the mouse button is up, so a drag still in progress is
    // not split across ticks.
    if (history.isEditPending() && ! history.isMouseButtonDown())
        history.commitPendingEdit();

    updateCheck.startUpdateCheckIfDue();
}

void EditorComponent::updateHeaderUpdateIndicator()
{
    header.setUpdateAvailable (updateCheck.isUpdateAvailable());

    // An open Update page is rebuilt so it reflects the new state.
    if (infoDialogs.isInfoPageShowing() && infoDialogs.getCurrentInfoPageKind() == InfoPageKind::Update)
        infoDialogs.refreshInfoPage();
}

void EditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A change of the whole patch sets the parameters without telling the controls.
    if (const auto version = patchChanges.getPatchVersion(); version != shownPatchVersion)
    {
        // Sliders and strips re-read their parameters only when the version moved, not on every
        // single-parameter notification.
        shownPatchVersion = version;

        for (auto* slider : { &densitySlider, &leapSlider, &rhythmSlider, &cutoffSlider, &decaySlider, &volumeSlider })
            slider->showParameterValue();

        for (auto* strip : { &divisionStrip, &feelStrip, &oscillatorStrip })
            strip->showParameterValue();
    }

    // A changed factory index is flagged so the async update refreshes the label, the grid and the
    // layout.
    if (const auto preset = history.getCurrentFactoryIndex(); preset != shownFactoryIndex)
    {
        shownFactoryIndex = preset;
        history.markPresetParameterChanged();
    }

    // The heavier work runs later in handleAsyncUpdate; several notifications before it runs
    // collapse into one call.
    triggerAsyncUpdate();
}

void EditorComponent::handleAsyncUpdate()
{
    // When a restore has already rebuilt everything, an external preset change is still taken,
    // which clears it, but not followed.
    const auto restored = startOverIfStateRestored();

    if (history.takePresetChangedExternally() && ! restored)
        currentPreset.followExternalPresetChange();

    if (history.takePresetParameterChanged())
    {
        currentPreset.updatePresetLabel();
        refreshFromProcessor();
        // Lays out again, for example the right panel's visible parts. Because the size is
        // unchanged, the hover help stays up.
        resized();
    }

    history.followExternalChange();
}

bool EditorComponent::keyPressed (const juce::KeyPress& key)
{
    // Escape closes the preset browser only while it is open and only without modifiers; any other
    // key is passed on.
    if (currentPreset.isBrowserOpen() && key.getKeyCode() == juce::KeyPress::escapeKey && hasNoModifiers (key))
    {
        currentPreset.setPresetBrowserOpen (false);
        return true;
    }

    return false;
}

bool EditorComponent::isParameterStrip (const juce::Component* component) const noexcept
{
    return component == &divisionStrip || component == &feelStrip || component == &oscillatorStrip;
}

bool EditorComponent::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto code = key.getKeyCode();
    // Only these six keys count as edits on a strip; Tab or a letter adds no history note.
    const auto editKey = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
                         code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                         code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey;

    // The strip still handles the key itself; the editor only notes the edit before it.
    if (isParameterStrip (originatingComponent) && editKey && hasNoModifiers (key))
        noteUserEdit();

    return false;
}

void EditorComponent::visibilityChanged()
{
    // On showing, timed-out requests are swept at once instead of waiting for the next tick; on
    // hiding, the hover help is dismissed.
    if (isOnScreen())
        updateCheck.sweepRequestTimeouts();
    else
        hideHoverHelp();
}

void EditorComponent::mouseDown (const juce::MouseEvent&)
{
    hideHoverHelp();
}

void EditorComponent::onModalVisibilityChanged (bool visible)
{
    hideHoverHelp();

    // A page that follows another reports itself shown before the closed one reports itself hidden.
    if (! visible && ! modal.isVisible())
        refreshControlStates();
}

void EditorComponent::hideHoverHelp()
{
    // Stopping the timer as well as hiding the panel keeps a pending hover from bringing the panel
    // back.
    hoverController.stopTimer();
    hoverController.hideInfo();
}
