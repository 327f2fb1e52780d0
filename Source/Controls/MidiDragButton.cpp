/*
 * Styles a chromeless, icon-only button and turns a left-button drag of more than 3 pixels into an
 * external file drag of the file the owner's provider writes. dragStarted is cleared on each press
 * and release, which allows one successful drag per press. The dropped file is deleted a delay
 * after the drag ends.
 */
#include "Controls/MidiDragButton.h"

#include "Controls/ButtonStyle.h"
#include "Controls/DelayedCall.h"
#include "Controls/ThemePalette.h"

MidiDragButton::MidiDragButton (float iconSize)
{
    setButtonText ({});
    setSize (20, 20);
    setColour (juce::TextButton::buttonColourId, ControlColours::transparent);
    setColour (juce::TextButton::textColourOffId, ControlColours::iconButtonText);
    setColour (juce::TextButton::textColourOnId, ThemeColours::accent);
    setTitle ("Export MIDI");

    ButtonStyle style;
    style.icon = "square-mouse-pointer";
    style.iconOnly = true;
    style.chromeless = true;
    style.iconSize = iconSize;
    setButtonStyle (*this, style);
}

void MidiDragButton::deleteFileAfterDelay (const juce::String& path, int delayMs)
{
    // The lambda captures only the path by value, so the deletion does not depend on the button
    // still existing.
    callAfterDelayUntilShutdown (delayMs, [path] { juce::File (path).deleteFile(); });
}

void MidiDragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void MidiDragButton::mouseUp (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseUp (e);
}

void MidiDragButton::mouseDrag (const juce::MouseEvent& e)
{
    // The base class runs first, so the button's pressed state still follows the drag even when no
    // file drag starts.
    juce::TextButton::mouseDrag (e);

    if (! isEnabled() || dragStarted || ! e.mods.isLeftButtonDown())
        return;

    // Example: a move of (2, 2) is 2.83, which rounds to 3 and is ignored; a move of (3, 2) is
    // 3.6, which rounds to 4 and starts a drag.
    if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) <= 3)
        return;

    if (! phraseFileProvider)
        return;

    const auto file = phraseFileProvider();
    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.existsAsFile() || ! startFileDrag)
        return;

    // Set before the call so drag events arriving during it return early. It is cleared on
    // failure, so a later drag event in the same press may try again.
    dragStarted = true;

    if (! startFileDrag (juce::StringArray (path), [path] { deleteFileAfterDelay (path, fileDeletionDelayMs); }))
        dragStarted = false;
}
