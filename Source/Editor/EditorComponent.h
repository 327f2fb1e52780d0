#pragma once

#include "Controls/CompactSlider.h"
#include "Controls/CustomLookAndFeel.h"
#include "Controls/DualColumnPanelHeader.h"
#include "Controls/EmbeddedModal.h"
#include "Controls/GridPanel.h"
#include "Controls/HoverInfoController.h"
#include "Controls/HoverInfoPanel.h"
#include "Controls/MidiDragButton.h"
#include "Controls/MiniPresetBrowser.h"
#include "Controls/OptionStrip.h"
#include "Controls/PluginHeader.h"
#include "Controls/PresetNameLabel.h"
#include "Editor/CurrentPreset.h"
#include "Editor/EditHistory.h"
#include "Editor/EditSnapshot.h"
#include "Editor/InfoDialogs.h"
#include "Editor/PadMapActions.h"
#include "Editor/PresetFiles.h"
#include "Editor/UpdateCheck.h"
#include "Processor/Views/EditorViews.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's editor: owns every control, lays them out at the fixed size, follows the processor and wires
    each control to its action. The actions live in classes of their own: the update check, the info dialogs, the
    edit history, the current preset, the preset files and the pad-map actions. */
class EditorComponent : public juce::AudioProcessorEditor,
                        public juce::Timer,
                        public juce::AsyncUpdater,
                        public juce::ChangeListener,
                        public juce::KeyListener
{
public:
    static constexpr int editorWidth = 480;
    static constexpr int editorHeight = 270;
    static constexpr int tickIntervalMs = 1000;

    /** Shows the processor through its views. Only tests name another manifest address than the maker's, or shorter
        request time limits. */
    explicit EditorComponent (EditorViews processorViews, juce::URL manifestAddress = makerManifestUrl(),
                              RequestTimeLimits requestLimits = {});
    ~EditorComponent() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    /** Message thread: the processor's patch changed, as a whole or one parameter. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void refreshFromProcessor();
    void updateHeaderUpdateIndicator();

protected:
    // Whether the editor is on screen; the tick does nothing otherwise. Tests without a display replace it.
    virtual bool isOnScreen() const { return isShowing(); }

private:
    // Tests reach the children and the action classes through this (tests/unit/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    void configurePresetLabel();
    void configureButtons();
    void addChildrenInStackingOrder();
    void wireControls();
    void wirePresetBrowser();
    void wireHistoryAndPreset();
    // Loads the settings, takes the processor's state as the saved start without history, listens to it and starts
    // the tick and the update check.
    void startFollowingProcessor();
    // Takes the processor's state as the saved start: a new saved baseline, no history and refreshed controls.
    void startOver();
    // When the host restored a state since the last look, the editor starts over from it. True when it did.
    bool startOverIfStateRestored();
    void refreshControlStates();
    void updateUndoRedoButtons();
    void onModalVisibilityChanged (bool visible);
    void updateMidiDragButton();
    // The pointing hand over a control, or the plain arrow where it would not take a click.
    static void setPointingHand (juce::Component& component, bool pointing = true);
    void noteUserEdit() { history.noteUserEdit(); }
    void hideHoverHelp();
    juce::Rectangle<int> getContentArea() const noexcept;
    // The steps of resized(), one area of the editor each.
    void layoutPresetRow (juce::Rectangle<int> area);
    void layoutPadActions (juce::Rectangle<int> column);
    void layoutRightPanel (juce::Rectangle<int> panel);
    void layoutPanelHeaderButtons (juce::Rectangle<int> inner, int headerH, bool browserShown);
    void layoutParameterColumns (juce::Rectangle<int> body, int top);
    bool isParameterStrip (const juce::Component* component) const noexcept;

    // What the editor itself reads of the processor; each of its parts is handed the views it uses.
    PatchChangeView& patchChanges;
    const PatchModelView& patchModel;
    PlayDisplayView& playDisplay;
    const PhraseFileView& phraseFile;

    // The children, in the order they are built.
    CustomLookAndFeel lookAndFeel;
    PluginHeader header;
    juce::TextButton prevPresetButton;
    juce::TextButton nextPresetButton;
    PresetNameLabel presetLabel{ "presetLabel", CurrentPreset::editedMark };
    juce::TextButton initButton;
    juce::TextButton browserButton;
    MiniPresetBrowser presetBrowser;
    DualColumnPanelHeader panelHeader;
    juce::TextButton savePresetButton;
    juce::TextButton savePresetAsButton;
    juce::TextButton renamePresetButton;
    juce::TextButton deletePresetButton;
    juce::TextButton closeBrowserButton;
    juce::TextButton undoButton;
    juce::TextButton redoButton;
    juce::TextButton aboveBelowToggle;
    OptionStrip divisionStrip;
    OptionStrip feelStrip;
    CompactSlider densitySlider;
    CompactSlider leapSlider;
    CompactSlider rhythmSlider;
    OptionStrip oscillatorStrip;
    CompactSlider cutoffSlider;
    CompactSlider decaySlider;
    CompactSlider volumeSlider;
    GridPanel gridPanel;
    juce::TextButton randomizeButton;
    juce::TextButton newSeedButton;
    juce::TextButton clearMapButton;
    juce::TextButton scaleButton;
    MidiDragButton midiDragButton{ 9.0f };
    juce::TextButton helpButton;
    EmbeddedModal modal;
    HoverInfoPanel hoverPanel;
    HoverInfoController hoverController;

    UpdateCheck updateCheck;
    InfoDialogs infoDialogs;
    // The scale and direction last applied to the pad grid; -1 makes the next refresh apply them.
    int cachedScale = -1;
    int cachedDirection = -1;
    PresetIdentity presetIdentity;
    EditHistory history;
    CurrentPreset currentPreset;
    PresetFiles presetFiles;
    PadMapActions padMapActions;
    int lastStateRestoreCount = 0;
    // The patch and the preset the controls last showed.
    juce::uint32 shownPatchVersion = 0;
    int shownFactoryIndex = -1;
    juce::Rectangle<int> lastLayoutSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComponent)
};
