/*
 * Reaches into the editor for tests and benchmarks in two ways. Static getters read the private
 * fields of the edit history, info dialogs, tooltip setting control and update check. An instance
 * built from one editor holds a reference to each of its children and action objects, so a test
 * can click, inspect or drive them by name. These references are bound once, in the constructor,
 * so the access object must not outlive the editor it was made from.
 */
#pragma once

#include "Editor/EditorComponent.h"
#include "Editor/TooltipSettingControl.h"

// The editor's children and action classes, and the inner state of those classes, for tests and benchmarks only: the
// editor, its edit history, info dialogs, tooltip setting and update check name this struct their friend.
struct EditorTestAccess
{
    // These three flags are atomics read with load(), so a test may check them while another
    // thread could be writing them.
    static bool isTrackingSuppressed (const EditHistory& history) noexcept { return history.suppressTracking.load(); }
    static bool wasPresetParameterChanged (const EditHistory& history) noexcept
    {
        return history.presetParamChanged.load();
    }
    static bool wasPresetChangedExternally (const EditHistory& history) noexcept
    {
        return history.presetChangedExternally.load();
    }
    // Returns the live stack, not a copy: a test that keeps this reference sees later undo and
    // redo steps, so it must copy the stack to compare before and after.
    static const std::vector<EditSnapshot>& getUndoStack (const EditHistory& history) noexcept
    {
        return history.undoStack;
    }
    static const std::vector<EditSnapshot>& getRedoStack (const EditHistory& history) noexcept
    {
        return history.redoStack;
    }
    // The snapshot comes back by reference, so it changes whenever the history records a new one.
    static const EditSnapshot& getLastSnapshot (const EditHistory& history) noexcept { return history.lastSnapshot; }

    static bool getTooltipsEnabled (const InfoDialogs& dialogs) noexcept { return dialogs.tooltipsEnabled; }

    static bool getState (const TooltipSettingControl& control) noexcept { return control.state; }
    // The index is cast to size_t and not checked, so it must name an existing segment.
    static juce::Rectangle<int> getSegmentBounds (const TooltipSettingControl& control, int index)
    {
        return control.segmentBounds[(size_t) index];
    }

    // Each update-check getter returns a copy of the field as it is at the moment of the call.
    static bool isInFlight (const UpdateCheck& check) noexcept { return check.updateCheckInFlight; }
    static bool isDone (const UpdateCheck& check) noexcept { return check.updateCheckDone; }
    static int getFailureCount (const UpdateCheck& check) noexcept { return check.updateCheckFailures; }
    static double getRetryTimeMs (const UpdateCheck& check) noexcept { return check.updateRetryTimeMs; }
    static double getDeadlineMs (const UpdateCheck& check) noexcept { return check.updateCheckDeadlineMs; }
    static juce::int64 getSerial (const UpdateCheck& check) noexcept { return check.updateCheckSerial; }

    // The editor is taken as non-const so that its buttons, strips and sliders can be bound as
    // mutable references a test can act on. Members are initialised in declaration order, which
    // this list follows.
    explicit EditorTestAccess (EditorComponent& editorToReach)
        : editor (editorToReach)
        , header (editorToReach.header)
        , prevPresetButton (editorToReach.prevPresetButton)
        , nextPresetButton (editorToReach.nextPresetButton)
        , presetLabel (editorToReach.presetLabel)
        , initButton (editorToReach.initButton)
        , browserButton (editorToReach.browserButton)
        , presetBrowser (editorToReach.presetBrowser)
        , panelHeader (editorToReach.panelHeader)
        , savePresetButton (editorToReach.savePresetButton)
        , savePresetAsButton (editorToReach.savePresetAsButton)
        , renamePresetButton (editorToReach.renamePresetButton)
        , deletePresetButton (editorToReach.deletePresetButton)
        , closeBrowserButton (editorToReach.closeBrowserButton)
        , undoButton (editorToReach.undoButton)
        , redoButton (editorToReach.redoButton)
        , aboveBelowToggle (editorToReach.aboveBelowToggle)
        , divisionStrip (editorToReach.divisionStrip)
        , feelStrip (editorToReach.feelStrip)
        , densitySlider (editorToReach.densitySlider)
        , leapSlider (editorToReach.leapSlider)
        , rhythmSlider (editorToReach.rhythmSlider)
        , oscillatorStrip (editorToReach.oscillatorStrip)
        , cutoffSlider (editorToReach.cutoffSlider)
        , decaySlider (editorToReach.decaySlider)
        , volumeSlider (editorToReach.volumeSlider)
        , gridPanel (editorToReach.gridPanel)
        , randomizeButton (editorToReach.randomizeButton)
        , newSeedButton (editorToReach.newSeedButton)
        , clearMapButton (editorToReach.clearMapButton)
        , scaleButton (editorToReach.scaleButton)
        , midiDragButton (editorToReach.midiDragButton)
        , helpButton (editorToReach.helpButton)
        , modal (editorToReach.modal)
        , hoverPanel (editorToReach.hoverPanel)
        , history (editorToReach.history)
        , currentPreset (editorToReach.currentPreset)
        , infoDialogs (editorToReach.infoDialogs)
        , updateCheck (editorToReach.updateCheck)
    {
    }

    // The editor itself, for anything these members do not cover.
    EditorComponent& editor;
    PluginHeader& header;
    juce::TextButton& prevPresetButton;
    juce::TextButton& nextPresetButton;
    PresetNameLabel& presetLabel;
    juce::TextButton& initButton;
    juce::TextButton& browserButton;
    MiniPresetBrowser& presetBrowser;
    DualColumnPanelHeader& panelHeader;
    juce::TextButton& savePresetButton;
    juce::TextButton& savePresetAsButton;
    juce::TextButton& renamePresetButton;
    juce::TextButton& deletePresetButton;
    juce::TextButton& closeBrowserButton;
    juce::TextButton& undoButton;
    juce::TextButton& redoButton;
    juce::TextButton& aboveBelowToggle;
    OptionStrip& divisionStrip;
    OptionStrip& feelStrip;
    CompactSlider& densitySlider;
    CompactSlider& leapSlider;
    CompactSlider& rhythmSlider;
    OptionStrip& oscillatorStrip;
    CompactSlider& cutoffSlider;
    CompactSlider& decaySlider;
    CompactSlider& volumeSlider;
    GridPanel& gridPanel;
    juce::TextButton& randomizeButton;
    juce::TextButton& newSeedButton;
    juce::TextButton& clearMapButton;
    juce::TextButton& scaleButton;
    MidiDragButton& midiDragButton;
    juce::TextButton& helpButton;
    EmbeddedModal& modal;
    HoverInfoPanel& hoverPanel;

    // The editor's action classes.
    EditHistory& history;
    // Unlike the update check, these action objects are reachable as mutable references, so a test
    // can call into them.
    CurrentPreset& currentPreset;
    InfoDialogs& infoDialogs;
    // The update check is bound const, so a test can only read its state, through the static
    // getters above.
    const UpdateCheck& updateCheck;
};
