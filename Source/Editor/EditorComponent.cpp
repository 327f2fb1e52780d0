#include "Editor/EditorComponent.h"

#include "Controls/ButtonStyle.h"
#include "Controls/MonoFont.h"
#include "Processor/ParameterLayout.h"

namespace
{
const juce::Colour transparent{ 0x00000000 };
const juce::Colour white90{ 0xe6ffffff };
const juce::Colour white85{ 0xd9ffffff };
const juce::Colour accent{ 0xff5cdcff };

// The parameters the editor follows, for its label, refresh and history.
constexpr const char* watchedParameters[] = { ParameterIds::division, ParameterIds::divisionModifier,
                                              ParameterIds::density,  ParameterIds::leap,
                                              ParameterIds::rhythm,   ParameterIds::oscillator,
                                              ParameterIds::cutoff,   ParameterIds::decay,
                                              ParameterIds::volume,   ParameterIds::seed,
                                              ParameterIds::preset };

void setColours (juce::Button& button, juce::Colour textOff, juce::Colour textOn)
{
    button.setColour (juce::TextButton::buttonColourId, transparent);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
}

void setRole (juce::Button& button, const char* role)
{
    button.getProperties().set ("buttonRole", role);
}

void setPointingHand (juce::Component& component)
{
    component.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
}

EditorComponent::EditorComponent (Mivo1AudioProcessor& processorToUse, juce::URL manifestAddress,
                                  RequestTimeLimits requestLimits)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , divisionStrip (processorToUse.getParameterTree(), ParameterIds::division, OptionStripKind::division, "Division",
                     false)
    , feelStrip (processorToUse.getParameterTree(), ParameterIds::divisionModifier, OptionStripKind::feel, "Feel", true)
    , densitySlider (processorToUse.getParameterTree(), ParameterIds::density, "Density",
                     "Chance a step triggers a note.")
    , leapSlider (processorToUse.getParameterTree(), ParameterIds::leap, "Leap",
                  "Favor small vs large semitone jumps between notes.")
    , rhythmSlider (processorToUse.getParameterTree(), ParameterIds::rhythm, "Rhythm",
                    "Groove amount: swing, velocity variation and human timing.")
    , oscillatorStrip (processorToUse.getParameterTree(), ParameterIds::oscillator, OptionStripKind::waveform,
                       "Oscillator", false)
    , cutoffSlider (processorToUse.getParameterTree(), ParameterIds::cutoff, "Cutoff",
                    "Low-pass filter cutoff (brightness).")
    , decaySlider (processorToUse.getParameterTree(), ParameterIds::decay, "Decay", "Amplitude envelope decay time.")
    , volumeSlider (processorToUse.getParameterTree(), ParameterIds::volume, "Volume", "Output level.")
    , gridPanel (processorToUse)
    , hoverController (hoverPanel, *this)
    , updateCheck (std::move (manifestAddress), requestLimits)
    , infoDialogs (modal, hoverController, header.getVersionText(),
                   [this] {
                       return InfoUpdateState{ updateCheck.isUpdateAvailable(), updateCheck.getDownloadUrl() };
                   })
    , history (processorToUse, presetIdentity)
    , currentPreset (processorToUse, presetIdentity, history,
                     { presetLabel, presetBrowser, browserButton, closeBrowserButton, savePresetButton,
                       savePresetAsButton, renamePresetButton, deletePresetButton, modal })
    , presetFiles (processorToUse, history, currentPreset, modal, presetBrowser)
    , padMapActions (processorToUse, gridPanel, modal, scaleButton, aboveBelowToggle,
                     { [this] { history.beginOneStepChange(); },
                       [this] (bool record) { history.pushUndoSnapshot (record); }, [this] { history.noteUserEdit(); },
                       [this] { currentPreset.updatePresetLabel(); }, [this] { refreshFromProcessor(); },
                       [this] { cachedDirection = -1; } })
{
    setLookAndFeel (&lookAndFeel);
    setSize (editorWidth, editorHeight);
    setResizable (false, false);

    configureButtons();
    wireControls();

    infoDialogs.loadSettings();

    for (const auto* id : watchedParameters)
        processor.getParameterTree().addParameterListener (id, this);

    lastStateRestoreCount = processor.getPatchControl().getStateRestoreCount();
    currentPreset.refreshSavedBaseline();
    history.forgetAll();
    currentPreset.updatePresetLabel();
    // The tick runs for the editor's whole life and does nothing while it is off screen: a host may add the editor
    // to its window before that window shows, and nothing tells the editor when it does.
    startTimer (tickIntervalMs);
    refreshFromProcessor();
    updateHeaderUpdateIndicator();

    hideHoverHelp();
    refreshControlStates();
    updateHeaderUpdateIndicator();
    infoDialogs.refreshInfoPage();
    resized();

    updateCheck.startUpdateCheck();
}

EditorComponent::~EditorComponent()
{
    stopTimer();
    cancelPendingUpdate();
    header.onMenuClicked = nullptr;
    header.onUpdateClicked = nullptr;
    modal.setOnVisibilityChanged ({});
    updateCheck.shutdownRequests();
    modal.dismiss();

    for (const auto* id : watchedParameters)
        processor.getParameterTree().removeParameterListener (id, this);

    for (auto* strip : { &divisionStrip, &feelStrip, &oscillatorStrip })
        strip->removeKeyListener (this);

    setLookAndFeel (nullptr);
}

void EditorComponent::configureButtons()
{
    addAndMakeVisible (header);

    presetLabel.setFont (getMonoFont (10.0f, false));
    presetLabel.setColour (juce::Label::textColourId, juce::Colour (0xd95cdcff));
    presetLabel.setJustificationType (juce::Justification::centred);
    presetLabel.setMinimumHorizontalScale (0.75f);
    presetLabel.setInterceptsMouseClicks (true, false);
    presetLabel.setMouseCursor (juce::MouseCursor::NormalCursor);
    addAndMakeVisible (presetLabel);

    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        setColours (*button, white90, white90);
        setRole (*button, "standard");
        setButtonIconSize (*button, 7.0f);
        setPointingHand (*button);
        addAndMakeVisible (button);
    }

    setButtonIcon (prevPresetButton, "chevron-left", true, true);
    setButtonIcon (nextPresetButton, "chevron-right", true, true);
    prevPresetButton.setTooltip ("Previous preset.");
    nextPresetButton.setTooltip ("Next preset.");

    for (auto* control : std::initializer_list<juce::Component*>{ &divisionStrip, &feelStrip, &densitySlider,
                                                                  &leapSlider, &rhythmSlider, &oscillatorStrip,
                                                                  &cutoffSlider, &decaySlider, &volumeSlider })
        addAndMakeVisible (control);

    for (auto* button : { &randomizeButton, &newSeedButton, &clearMapButton })
    {
        setColours (*button, white85, accent);
        setButtonChromeless (*button);
        setButtonIconSize (*button, 9.0f);
        setPointingHand (*button);
        addAndMakeVisible (button);
    }

    setButtonIcon (randomizeButton, "dices", true, true);
    setButtonIcon (newSeedButton, "shuffle", true, true);
    setButtonIcon (clearMapButton, "eraser", true, true);
    randomizeButton.setTooltip ("Randomize the in-scale dots on the current above or below map only.");
    newSeedButton.setTooltip ("New seed on these pads. The other map and dots are unchanged.");
    clearMapButton.setTooltip ("Clear dots on the current map only. The other map is unchanged.");

    // The scale button's text colour says whether a scale limits the pads; its icon shows that colour.
    scaleButton.setButtonText ({});
    setColours (scaleButton, white85, accent);
    setButtonChromeless (scaleButton);
    setButtonIconSize (scaleButton, 9.0f);
    setButtonIcon (scaleButton, "list-music", true, true);
    setButtonIconFollowsTextColour (scaleButton);
    setPointingHand (scaleButton);
    addAndMakeVisible (scaleButton);
    padMapActions.updateScaleLabel();

    helpButton.setButtonText ({});
    setColours (helpButton, white85, accent);
    setButtonChromeless (helpButton);
    setButtonIconSize (helpButton, 9.0f);
    setButtonIcon (helpButton, "circle-help", true, true);
    setPointingHand (helpButton);
    helpButton.setTooltip ("How Mivo works.");
    addAndMakeVisible (helpButton);

    setColours (midiDragButton, white85, accent);
    setButtonChromeless (midiDragButton);
    setButtonIconSize (midiDragButton, 9.0f);
    setButtonIcon (midiDragButton, "square-mouse-pointer", true, true);
    midiDragButton.setTooltip ("Drag out the current phrase as MIDI.");
    addAndMakeVisible (midiDragButton);

    for (auto* button : { &undoButton, &redoButton })
    {
        button->setButtonText ({});
        setRole (*button, "standard");
        setColours (*button, white85, accent);
        setButtonIconSize (*button, 9.0f);
        setPointingHand (*button);
        addAndMakeVisible (button);
    }

    setButtonIcon (undoButton, "undo-2", true, true);
    setButtonIcon (redoButton, "redo-2", true, true);
    undoButton.setTooltip ("Undo the last edit.");
    redoButton.setTooltip ("Redo the last edit.");

    aboveBelowToggle.setButtonText ({});
    setRole (aboveBelowToggle, "standard");
    setColours (aboveBelowToggle, white85, accent);
    setButtonChromeless (aboveBelowToggle);
    setButtonIconSize (aboveBelowToggle, 9.0f);
    setPointingHand (aboveBelowToggle);
    addAndMakeVisible (aboveBelowToggle);
    padMapActions.updateAboveBelowToggle();

    initButton.setButtonText ("Init");
    setRole (initButton, "standard");
    setColours (initButton, white90, accent);
    setPointingHand (initButton);
    initButton.setTooltip ("Load the Default preset.");
    addAndMakeVisible (initButton);

    browserButton.setButtonText ("Browser");
    setRole (browserButton, "standard");
    setColours (browserButton, white90, white90);
    setButtonChromeless (browserButton);
    setButtonIcon (browserButton, "folder-search", false, false);
    setButtonIconSize (browserButton, 9.0f);
    browserButton.getProperties().set (buttonIconSpacingProperty(), 4);
    browserButton.getProperties().set (buttonFontSizeProperty(), 10);
    browserButton.getProperties().set (buttonContentRightAlignProperty(), true);
    setPointingHand (browserButton);
    browserButton.setClickingTogglesState (true);
    browserButton.setTooltip ("Open the preset browser.");
    addChildComponent (browserButton);

    configureIconButton (savePresetButton, "save", "Save over this preset.", false);
    configureIconButton (savePresetAsButton, "save-plus", "Save a new preset.", false);
    configureIconButton (renamePresetButton, "pencil", "Rename this preset.", false);
    configureIconButton (deletePresetButton, "trash-2", "Delete this preset.", true);
    configureIconButton (closeBrowserButton, "x", "Close.", false);

    addChildComponent (presetBrowser);
    addChildComponent (panelHeader);
    addAndMakeVisible (gridPanel);
    addChildComponent (modal);
    addChildComponent (hoverPanel);
}

void EditorComponent::configureIconButton (juce::TextButton& button, const juce::String& iconName,
                                           const juce::String& tooltip, bool destructive)
{
    button.setButtonText ({});
    setRole (button, destructive ? "destructive" : "standard");
    setColours (button, white90, accent);
    setButtonChromeless (button);
    setButtonIcon (button, iconName, true, true);
    setButtonIconSize (button, 9.0f);
    setPointingHand (button);
    button.setTooltip (tooltip);
    addChildComponent (button);
}

void EditorComponent::wireControls()
{
    header.onMenuClicked = [this] { infoDialogs.showInfoPage(); };
    header.onUpdateClicked = [this]
    {
        if (! modal.isVisible())
            infoDialogs.showInfoPage (InfoPageKind::Update);
    };
    updateCheck.getVersionText = [this] { return header.getVersionText(); };
    updateCheck.updateHeaderUpdateIndicator = [this] { updateHeaderUpdateIndicator(); };

    prevPresetButton.onClick = [this] { currentPreset.stepPreset (-1); };
    nextPresetButton.onClick = [this] { currentPreset.stepPreset (1); };

    for (auto* slider : { &densitySlider, &leapSlider, &rhythmSlider, &cutoffSlider, &decaySlider, &volumeSlider })
        slider->onUserEdit = [this] { noteUserEdit(); };

    randomizeButton.onClick = [this] { padMapActions.randomizeCurrentMap(); };
    newSeedButton.onClick = [this] { padMapActions.newSeed(); };
    clearMapButton.onClick = [this] { padMapActions.clearCurrentMap(); };
    scaleButton.onClick = [this] { padMapActions.showScalePicker(); };
    helpButton.onClick = [this] { infoDialogs.showHelpDialog(); };
    midiDragButton.phraseFileProvider = [this] { return padMapActions.exportPhraseToTempFile(); };
    aboveBelowToggle.onClick = [this] { padMapActions.toggleAboveBelow(); };

    browserButton.onClick = [this] { currentPreset.setPresetBrowserOpen (! currentPreset.isBrowserOpen()); };
    closeBrowserButton.onClick = [this] { currentPreset.setPresetBrowserOpen (false); };
    savePresetButton.onClick = [this] { presetFiles.saveOverCurrentPreset(); };
    savePresetAsButton.onClick = [this] { presetFiles.showSavePresetAsDialog(); };
    renamePresetButton.onClick = [this] { presetFiles.showRenamePresetDialog(); };
    deletePresetButton.onClick = [this] { presetFiles.showDeletePresetDialog(); };

    presetBrowser.onFactoryPresetChosen = [this] (int index) { currentPreset.loadFactoryPresetWithConfirm (index); };
    presetBrowser.onUserPresetChosen = [this] (const juce::String& id)
    { currentPreset.loadUserPresetWithConfirm (id); };
    presetBrowser.onCloseRequested = [this] { currentPreset.setPresetBrowserOpen (false); };
    presetBrowser.isFavourite = [this] (const juce::String& id) { return currentPreset.isFavouritePreset (id); };
    presetBrowser.setFavourite = [this] (const juce::String& id, bool favourite)
    { return currentPreset.setFavourite (id, favourite); };
    currentPreset.refreshPresetList();

    initButton.onClick = [this] { currentPreset.initPreset(); };
    undoButton.onClick = [this] { history.undo(); };
    redoButton.onClick = [this] { history.redo(); };

    gridPanel.onUserEdit = [this] { noteUserEdit(); };
    gridPanel.onPlaybackTick = [this]
    {
        checkProcessorStateChanged();
        refreshFromProcessor();
    };

    for (auto* strip : { &oscillatorStrip, &divisionStrip, &feelStrip })
        strip->onUserEdit = [this] { noteUserEdit(); };

    for (auto* strip : { &divisionStrip, &feelStrip, &oscillatorStrip })
        strip->addKeyListener (this);

    modal.setOnVisibilityChanged ([this] (bool visible) { onModalVisibilityChanged (visible); });

    history.onHistoryChanged = [this] { updateUndoRedoButtons(); };
    history.onDirectionApplied = [this] { padMapActions.updateAboveBelowToggle(); };
    currentPreset.onDirectionChanged = history.onDirectionApplied;
    history.onEditStateChanged = [this] { currentPreset.updatePresetLabel(); };
    history.onSnapshotApplied = [this]
    {
        cachedScale = -1;
        gridPanel.resetPlayAnimation();
        refreshFromProcessor();
    };
    currentPreset.onLayoutChanged = [this] { resized(); };
    currentPreset.onUserPresetLoadFailed = [this] (const juce::String& reason)
    { presetFiles.showErrorDialog ("Could Not Load Preset", reason); };
    currentPreset.onPresetLoaded = history.onSnapshotApplied;
}
