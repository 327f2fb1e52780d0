#pragma once

#include "Editor/EditorComponent.h"

// The editor's children and action classes, for tests and benchmarks only: the editor names this struct its friend.
struct EditorTestAccess
{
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
    CurrentPreset& currentPreset;
    InfoDialogs& infoDialogs;
    const UpdateCheck& updateCheck;
};
