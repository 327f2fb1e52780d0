/*
 * Builds the plugin editor: constructs its controls and helpers around views of the processor,
 * styles the buttons, adds the children in stacking order and wires their callbacks. User edits
 * reach EditHistory; preset loading and stepping go through CurrentPreset; saving, renaming and
 * deleting go through presetFiles; map tools go through padMapActions. History and preset
 * callbacks in turn refresh the undo buttons, the preset label and the displays.
 * startFollowingProcessor then listens for patch changes and starts the tick, and the destructor
 * clears the hooks before members go.
 */
#include "Editor/EditorComponent.h"

#include "Controls/ButtonStyle.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Processor/ParameterLayout.h"

namespace
{
// A button's style with the colours of its text (and of a chromeless icon) off and on.
struct ButtonLook
{
    ButtonStyle style;
    juce::Colour textOff;
    juce::Colour textOn;
};

// Only role, iconOnly, chromeless and iconSize are set; every other field keeps ButtonStyle's
// default.
ButtonStyle iconOnlyStyle (float iconSize, bool chromeless, ButtonRole role = ButtonRole::standard)
{
    ButtonStyle style;
    style.role = role;
    style.iconOnly = true;
    style.chromeless = chromeless;
    style.iconSize = iconSize;
    return style;
}

// The browser button's label comes first, its icon right behind it, the pair against the right edge.
ButtonStyle browserTitleStyle()
{
    ButtonStyle style;
    style.iconBeforeText = false;
    style.chromeless = true;
    style.iconSize = 9.0f;
    style.iconSpacing = 4.0f;
    style.fontSize = 10.0f;
    style.contentRightAlign = true;
    return style;
}

// Takes the look by value, so the look it copies (padTool) stays unchanged.
ButtonLook withIconFollowingTextColour (ButtonLook look)
{
    look.style.iconFollowsTextColour = true;
    return look;
}

// The looks of the editor's buttons. Made when the buttons are, not with the file's constants: the colours they
// copy are made in another unit, in an order a constant here could not rely on.
struct ButtonLooks
{
    ButtonLook presetStep, padTool, history, text, browserTitle, browserRow, browserDelete, scale;
};

ButtonLooks makeButtonLooks()
{
    // The initializers follow the member order presetStep, padTool, history, text, browserTitle,
    // browserRow, browserDelete, scale; scale starts empty and is filled below.
    ButtonLooks looks{
        { iconOnlyStyle (7.0f, false), ControlColours::brightText, ControlColours::brightText },
        { iconOnlyStyle (9.0f, true), ControlColours::iconButtonText, ThemeColours::accent },
        { iconOnlyStyle (9.0f, false), ControlColours::iconButtonText, ThemeColours::accent },
        { {}, ControlColours::brightText, ThemeColours::accent },
        { browserTitleStyle(), ControlColours::brightText, ControlColours::brightText },
        { iconOnlyStyle (9.0f, true), ControlColours::brightText, ThemeColours::accent },
        { iconOnlyStyle (9.0f, true, ButtonRole::destructive), ControlColours::brightText, ThemeColours::accent },
        {},
    };
    // The scale button's text colour says whether a scale limits the pads; its icon shows that colour.
    looks.scale = withIconFollowingTextColour (looks.padTool);
    return looks;
}

void setLook (juce::TextButton& button, const ButtonLook& look, const char* icon)
{
    // The style is copied so each button gets its own icon while the looks stay shared.
    auto style = look.style;
    style.icon = icon;
    setButtonStyle (button, style);
    button.setColour (juce::TextButton::buttonColourId, ControlColours::transparent);
    button.setColour (juce::TextButton::textColourOffId, look.textOff);
    button.setColour (juce::TextButton::textColourOnId, look.textOn);
}
}

// padMapActions gets the history's one-step bracket, its edit notice, the label update and the
// refresh as separate hooks rather than the history itself.
EditorComponent::EditorComponent (EditorViews views, juce::URL manifestAddress, RequestTimeLimits requestLimits)
    : juce::AudioProcessorEditor (views.processor)
    , patchChanges (views.patchChanges)
    , patchModel (views.patchModel)
    , playDisplay (views.playDisplay)
    , phraseFile (views.phraseFile)
    , presetBrowser (std::move (views.shippedPresets))
    , divisionStrip (views.parameters, ParameterIds::division, OptionStripKind::division, "Division", false)
    , feelStrip (views.parameters, ParameterIds::feel, OptionStripKind::feel, "Feel", true)
    , densitySlider (views.parameters, ParameterIds::density, "Density", "Chance a step triggers a note.")
    , leapSlider (views.parameters, ParameterIds::leap, "Leap", "Favor small vs large semitone jumps between notes.")
    , rhythmSlider (views.parameters, ParameterIds::rhythm, "Rhythm",
                    "Groove amount: swing, velocity variation and human timing.")
    , oscillatorStrip (views.parameters, ParameterIds::oscillator, OptionStripKind::waveform, "Oscillator", false)
    , cutoffSlider (views.parameters, ParameterIds::cutoff, "Cutoff", "Low-pass filter cutoff (brightness).")
    , decaySlider (views.parameters, ParameterIds::decay, "Decay", "Amplitude envelope decay time.")
    , volumeSlider (views.parameters, ParameterIds::volume, "Volume", "Output level.")
    , gridPanel ({ views.patchModel,
                   [&model = views.patchModel] (int row, int column, bool on)
                   { model.setPadEnabled (row, column, on); },
                   views.playDisplay })
    , hoverController (hoverPanel, *this)
    , updateCheck (std::move (manifestAddress), requestLimits)
    , infoDialogs (modal, hoverController, header.getVersionText(),
                   [this] {
                       // Called each time the info page asks, so it sees the update state as it is
                       // then.
                       return InfoUpdateState{ updateCheck.isUpdateAvailable(), updateCheck.getDownloadUrl() };
                   })
    , history (views.patch, views.patchModel, presetIdentity)
    , currentPreset ({ views.userPresetIdentity, views.patch, views.favourites }, presetIdentity, history,
                     { presetLabel, presetBrowser, browserButton, closeBrowserButton, savePresetButton,
                       savePresetAsButton, renamePresetButton, deletePresetButton, modal })
    , presetFiles (views.patch, history, currentPreset, modal, presetBrowser)
    , padMapActions (views.patchModel, views.phraseFile, gridPanel, modal, scaleButton, aboveBelowToggle,
                     { [this] { history.beginOneStepChange(); },
                       [this] (bool record) { history.pushUndoSnapshot (record); }, [this] { history.noteUserEdit(); },
                       [this] { currentPreset.updatePresetLabel(); }, [this] { refreshFromProcessor(); },
                       [this] { cachedDirection = -1; } })
{
    // The destructor resets the look-and-feel to nullptr before this member is destroyed.
    setLookAndFeel (&lookAndFeel);
    setSize (editorWidth, editorHeight);
    setResizable (false, false);

    // Wiring comes before startFollowingProcessor, so the listener and timer it starts find every
    // callback already set.
    configurePresetLabel();
    configureButtons();
    addChildrenInStackingOrder();
    wireControls();

    startFollowingProcessor();
}

void EditorComponent::startFollowingProcessor()
{
    infoDialogs.loadSettings();

    shownPatchVersion = patchChanges.getPatchVersion();
    shownFactoryIndex = history.getCurrentFactoryIndex();
    // The version and factory index are read before the listener is added, as the state the editor
    // starts from.
    patchChanges.getPatchChangeBroadcaster().addChangeListener (this);

    startOver();
    // The tick runs for the editor's whole life and does nothing while it is off screen: a host may add the editor
    // to its window before that window shows, and nothing tells the editor when it does.
    startTimer (tickIntervalMs);

    // These refreshes run after startOver, so the controls show the state it set; resized lays out
    // the browser side in its closed state.
    hideHoverHelp();
    refreshControlStates();
    updateHeaderUpdateIndicator();
    infoDialogs.refreshInfoPage();
    resized();

    // Started last, after wireControls has set the update check's indicator and version hooks.
    updateCheck.startUpdateCheck();
}

EditorComponent::~EditorComponent()
{
    // The timer and the pending update are stopped first, so no callback reaches a half-destroyed
    // editor.
    stopTimer();
    cancelPendingUpdate();
    header.onMenuClicked = nullptr;
    header.onUpdateClicked = nullptr;
    // The visibility hook is cleared before dismiss, so dismissing does not call
    // onModalVisibilityChanged.
    modal.setOnVisibilityChanged ({});
    updateCheck.shutdownRequests();
    modal.dismiss();

    patchChanges.getPatchChangeBroadcaster().removeChangeListener (this);

    // The same three strips that wireControls registered as key sources.
    for (auto* strip : { &divisionStrip, &feelStrip, &oscillatorStrip })
        strip->removeKeyListener (this);

    // JUCE asserts if a look-and-feel is deleted while a component still uses it.
    setLookAndFeel (nullptr);
}

void EditorComponent::configurePresetLabel()
{
    presetLabel.setFont (getMonoFont (10.0f, false));
    presetLabel.setColour (juce::Label::textColourId, ControlColours::presetNameText);
    presetLabel.setJustificationType (juce::Justification::centred);
    // The name may be squeezed to 75% width before it is cut short.
    presetLabel.setMinimumHorizontalScale (0.75f);
    // The label takes clicks itself; it has no children to pass them to.
    presetLabel.setInterceptsMouseClicks (true, false);
    presetLabel.setMouseCursor (juce::MouseCursor::NormalCursor);
}

void EditorComponent::configureButtons()
{
    // The references are used only inside this function: setLook copies the look, and the action
    // is copied into onClick.
    struct ButtonSpec
    {
        juce::TextButton& button;
        const char* text;
        const char* icon;
        const ButtonLook& look;
        // Empty where the button's state sets it.
        const char* tooltip;
        std::function<void()> action;
        // A click flips the button's toggle state, which the look shows.
        bool togglesOnClick = false;
    };

    const auto looks = makeButtonLooks();

    // Only the browser button toggles on click; the scale button and the above/below toggle get an
    // empty tooltip.
    const ButtonSpec specs[] = {
        { prevPresetButton, "", "chevron-left", looks.presetStep, "Previous preset.",
          [this] { currentPreset.stepPreset (-1); } },
        { nextPresetButton, "", "chevron-right", looks.presetStep, "Next preset.",
          [this] { currentPreset.stepPreset (1); } },
        { randomizeButton, "", "dices", looks.padTool,
          "Randomize the in-scale dots on the current above or below map only.",
          [this] { padMapActions.randomizeCurrentMap(); } },
        { newSeedButton, "", "shuffle", looks.padTool, "New seed on these pads. The other map and dots are unchanged.",
          [this] { padMapActions.newSeed(); } },
        { clearMapButton, "", "eraser", looks.padTool,
          "Clear dots on the current map only. The other map is unchanged.",
          [this] { padMapActions.clearCurrentMap(); } },
        { scaleButton, "", "list-music", looks.scale, "", [this] { padMapActions.showScalePicker(); } },
        { helpButton, "", "circle-help", looks.padTool, "How Mivo works.", [this] { infoDialogs.showHelpDialog(); } },
        { undoButton, "", "undo-2", looks.history, "Undo the last edit.", [this] { history.undo(); } },
        { redoButton, "", "redo-2", looks.history, "Redo the last edit.", [this] { history.redo(); } },
        { aboveBelowToggle, "", "", looks.padTool, "", [this] { padMapActions.toggleAboveBelow(); } },
        { initButton, "Init", "", looks.text, "Load the Default preset.", [this] { currentPreset.initPreset(); } },
        { browserButton, "Browser", "folder-search", looks.browserTitle, "Open the preset browser.",
          [this] { currentPreset.setPresetBrowserOpen (! currentPreset.isBrowserOpen()); }, true },
        { savePresetButton, "", "save", looks.browserRow, "Save over this preset.",
          [this] { presetFiles.saveOverCurrentPreset(); } },
        { savePresetAsButton, "", "save-plus", looks.browserRow, "Save a new preset.",
          [this] { presetFiles.showSavePresetAsDialog(); } },
        { renamePresetButton, "", "pencil", looks.browserRow, "Rename this preset.",
          [this] { presetFiles.showRenamePresetDialog(); } },
        { deletePresetButton, "", "trash-2", looks.browserDelete, "Delete this preset.",
          [this] { presetFiles.showDeletePresetDialog(); } },
        { closeBrowserButton, "", "x", looks.browserRow, "Close.",
          [this] { currentPreset.setPresetBrowserOpen (false); } },
    };

    for (const auto& spec : specs)
    {
        spec.button.setButtonText (spec.text);
        setLook (spec.button, spec.look, spec.icon);
        setPointingHand (spec.button);
        spec.button.setTooltip (spec.tooltip);
        spec.button.onClick = spec.action;
        spec.button.setClickingTogglesState (spec.togglesOnClick);
    }

    // These run after the loop, which gave the scale button and the toggle empty text, so what
    // they set from the current state is kept.
    padMapActions.updateScaleLabel();
    padMapActions.updateAboveBelowToggle();
}

void EditorComponent::addChildrenInStackingOrder()
{
    // Each child stacks above the ones before it.
    juce::Component* const stackingOrder[] = {
        // the preset row's first half and the parameter controls,
        &header, &presetLabel, &prevPresetButton, &nextPresetButton, &divisionStrip, &feelStrip, &densitySlider,
        &leapSlider, &rhythmSlider, &oscillatorStrip, &cutoffSlider, &decaySlider, &volumeSlider,
        // the pad tools and the preset row's second half,
        &randomizeButton, &newSeedButton, &clearMapButton, &scaleButton, &helpButton, &midiDragButton, &undoButton,
        &redoButton, &aboveBelowToggle, &initButton,
        // the browser side, the pads, and above them all the dialog and the hover help.
        &browserButton, &savePresetButton, &savePresetAsButton, &renamePresetButton, &deletePresetButton,
        &closeBrowserButton, &presetBrowser, &panelHeader, &gridPanel, &modal, &hoverPanel
    };
    // The browser side, the dialog and the hover help show only when asked for.
    juce::Component* const startHidden[] = { &browserButton,      &savePresetButton,   &savePresetAsButton,
                                             &renamePresetButton, &deletePresetButton, &closeBrowserButton,
                                             &presetBrowser,      &panelHeader,        &modal,
                                             &hoverPanel };

    // Children in startHidden are added invisible; the others are added visible. The modal and the
    // hover panel come last, so they stack above the pads.
    for (auto* child : stackingOrder)
    {
        if (std::find (std::begin (startHidden), std::end (startHidden), child) != std::end (startHidden))
            addChildComponent (child);
        else
            addAndMakeVisible (child);
    }
}

void EditorComponent::wireControls()
{
    header.onMenuClicked = [this] { infoDialogs.showInfoPage(); };
    header.onUpdateClicked = [this]
    {
        // The indicator opens the update page only when no dialog is showing, so it never replaces
        // an open dialog.
        if (! modal.isVisible())
            infoDialogs.showInfoPage (InfoPageKind::Update);
    };
    updateCheck.getVersionText = [this] { return header.getVersionText(); };
    updateCheck.updateHeaderUpdateIndicator = [this] { updateHeaderUpdateIndicator(); };

    // The sliders, the strips and the pads all report edits to the same noteUserEdit.
    for (auto* slider : { &densitySlider, &leapSlider, &rhythmSlider, &cutoffSlider, &decaySlider, &volumeSlider })
        slider->onUserEdit = [this] { noteUserEdit(); };

    for (auto* strip : { &oscillatorStrip, &divisionStrip, &feelStrip })
        strip->onUserEdit = [this] { noteUserEdit(); };

    for (auto* strip : { &divisionStrip, &feelStrip, &oscillatorStrip })
        strip->addKeyListener (this);

    gridPanel.onUserEdit = [this] { noteUserEdit(); };
    gridPanel.onPlaybackTick = [this]
    {
        // Runs on each playback tick: a restored state is checked before the displays refresh.
        startOverIfStateRestored();
        refreshFromProcessor();
    };
    // Called when a drag begins, so the exported file holds the map as it is then.
    midiDragButton.phraseFileProvider = [this] { return padMapActions.exportPhraseToTempFile(); };
    modal.setOnVisibilityChanged ([this] (bool visible) { onModalVisibilityChanged (visible); });

    wirePresetBrowser();
    wireHistoryAndPreset();
}

void EditorComponent::wirePresetBrowser()
{
    // Choices from the browser go through the confirm variants, which warn before unsaved edits
    // are lost.
    presetBrowser.onFactoryPresetChosen = [this] (int index) { currentPreset.loadFactoryPresetWithConfirm (index); };
    presetBrowser.onUserPresetChosen = [this] (const juce::String& id)
    { currentPreset.loadUserPresetWithConfirm (id); };
    presetBrowser.onCloseRequested = [this] { currentPreset.setPresetBrowserOpen (false); };
    presetBrowser.isFavourite = [this] (const juce::String& id) { return currentPreset.isFavouritePreset (id); };
    presetBrowser.setFavourite = [this] (const juce::String& id, bool favourite)
    { return currentPreset.setFavourite (id, favourite); };
    // Filled after the callbacks are set, so the first fill can already use isFavourite.
    currentPreset.refreshPresetList();
}

void EditorComponent::wireHistoryAndPreset()
{
    history.onHistoryChanged = [this] { updateUndoRedoButtons(); };
    history.onDirectionApplied = [this] { padMapActions.updateAboveBelowToggle(); };
    // Copies the function set just above; taken before that assignment, the copy would be empty.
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
    // Copies onSnapshotApplied, so a preset load resets the play animation and refreshes exactly
    // as an undo does; this must come after its assignment.
    currentPreset.onPresetLoaded = history.onSnapshotApplied;
}
