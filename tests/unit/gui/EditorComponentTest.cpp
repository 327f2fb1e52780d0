/*
 * Tests the plugin editor as a whole against a live processor. It covers the fixed layout and
 * child order, what each button draws and does, the preset browser and dialogs, and how the undo
 * history treats user edits, host automation, program changes and restored state. Every test
 * builds its editor through the fixture. The fixture prepares the processor, points the history's
 * mouse query at a fixture flag, and can render audio blocks so that a held key makes a phrase.
 * Private parts are reached through EditorTestAccess, pixels are checked on offscreen images, and
 * asynchronous effects are awaited by pumping the message loop with a time limit.
 */
#include "Editor/EditorComponent.h"
#include "AppDataTestFolder.h"
#include "Controls/ButtonStyle.h"
#include "Controls/IconSet.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"
#include "Editor/EditorLayout.h"
#include "Processor/FactoryPresets.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UserPresets.h"

#include "ControlTestSupport.h"
#include "EditorLayoutExpectation.h"
#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "LookTestImages.h"
#include "MessageLoop.h"
#include "ParameterValues.h"
#include "ProcessorTestAccess.h"
#include "RequestTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using ControlTestSupport::mouseAt;
using ParameterValues::realValue;
using ParameterValues::setRealValue;

namespace
{
// The editor as a host shows it; "on screen" is a switch, since the tests run without a display.
struct TestEditor : EditorComponent
{
    using EditorComponent::EditorComponent;
    bool isOnScreen() const override { return onScreen; }
    // Starts as true, so the editor's tick does its work unless a test hides the editor.
    bool onScreen = true;
};

// Each test starts with an empty application-data folder: no user presets, favourites or settings.
struct EditorTest : AppDataTest
{
    // Prepared at 48 kHz with 512-sample blocks, the size of the buffer below.
    EditorTest() { processor.prepareToPlay (48000.0, 512); }

    void renderBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The MIDI is cleared after each block, so a note-on added beforehand is sent in the
            // first block only.
            processor.processBlock (buffer, midi);
            midi.clear();
            // Regenerates on the message thread, as the processor's own timer would.
            ProcessorTestAccess::runDeferredWork (processor);
        }
    }

    void holdKey (int note)
    {
        // A note-on at velocity 100 on channel 1 with no note-off, so the key stays held after the
        // four blocks and every later render.
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        renderBlocks (4);
    }

    std::unique_ptr<TestEditor> makeEditor()
    {
        auto made = std::make_unique<TestEditor> (processor.getEditorViews(), unreachableManifestUrl());
        // Routes the history's mouse query to the fixture's flag. A test thereby decides whether a
        // drag is still held when the delayed commit fires.
        EditorTestAccess (*made).history.isMouseButtonDown = [this] { return mouseHeld; };
        return made;
    }

    Mivo1AudioProcessor processor;
    juce::AudioBuffer<float> buffer{ 2, 512 };
    juce::MidiBuffer midi;
    bool mouseHeld = false;
};

bool hasPointingHand (juce::Component& component)
{
    // Compares against a freshly made pointing-hand cursor.
    return component.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
}

struct NamedChild
{
    const char* name;
    juce::Component& child;
};

// Each child has the bounds the expectation file gives it, and the file names no child that is not checked.
void expectBounds (std::initializer_list<NamedChild> children, const char* section)
{
    const auto expected = EditorLayoutExpectation::section (section);
    // The counts are compared first, so an entry in the file that matches no child here fails even
    // when every listed child has its bounds.
    EXPECT_EQ (expected.size(), children.size()) << section;

    for (const auto& c : children)
    {
        const auto found = expected.find (c.name);

        // A child the file does not name is reported by name, and end() is never dereferenced.
        if (found == expected.end())
            ADD_FAILURE() << c.name << " is missing from " << section;
        else
            EXPECT_EQ (c.child.getBounds(), found->second) << section << "." << c.name;
    }
}
}

TEST_F (EditorTest, EveryChildHasItsBoundsAtTheFixedSize)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    // The editor's own size comes from the same expectation file.
    EXPECT_EQ (e.editor.getBounds(), EditorLayoutExpectation::editorBounds());
    EXPECT_FALSE (e.editor.isResizable());

    expectBounds ({ { "header", e.header },
                    { "prevPresetButton", e.prevPresetButton },
                    { "nextPresetButton", e.nextPresetButton },
                    { "presetLabel", e.presetLabel },
                    { "initButton", e.initButton },
                    { "undoButton", e.undoButton },
                    { "redoButton", e.redoButton },
                    { "gridPanel", e.gridPanel },
                    { "randomizeButton", e.randomizeButton },
                    { "newSeedButton", e.newSeedButton },
                    { "clearMapButton", e.clearMapButton },
                    { "aboveBelowToggle", e.aboveBelowToggle },
                    { "scaleButton", e.scaleButton },
                    { "midiDragButton", e.midiDragButton },
                    { "helpButton", e.helpButton },
                    { "panelHeader", e.panelHeader },
                    { "browserButton", e.browserButton },
                    { "oscillatorStrip", e.oscillatorStrip },
                    { "cutoffSlider", e.cutoffSlider },
                    { "decaySlider", e.decaySlider },
                    { "volumeSlider", e.volumeSlider },
                    { "divisionStrip", e.divisionStrip },
                    { "densitySlider", e.densitySlider },
                    { "leapSlider", e.leapSlider },
                    { "rhythmSlider", e.rhythmSlider },
                    { "feelStrip", e.feelStrip },
                    { "modal", e.modal } },
                  "browserClosed");

    // Opening the browser changes the layout. The second section checks only the eight children
    // the browser shows or moves, and it must name exactly those.
    e.currentPreset.setPresetBrowserOpen (true);

    expectBounds ({ { "savePresetButton", e.savePresetButton },
                    { "savePresetAsButton", e.savePresetAsButton },
                    { "renamePresetButton", e.renamePresetButton },
                    { "deletePresetButton", e.deletePresetButton },
                    { "closeBrowserButton", e.closeBrowserButton },
                    { "presetBrowser", e.presetBrowser },
                    { "panelHeader", e.panelHeader },
                    { "gridPanel", e.gridPanel } },
                  "browserOpen");
}

TEST_F (EditorTest, TheBrowserTakesThePlaceOfTheParameterControlsAndEscapeClosesIt)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    // The nine parameter controls give way to the browser and its five row buttons. The panel
    // header stays and switches to browserMode.
    const std::initializer_list<juce::Component*> parameters{ &e.divisionStrip, &e.feelStrip,    &e.densitySlider,
                                                              &e.leapSlider,    &e.rhythmSlider, &e.oscillatorStrip,
                                                              &e.cutoffSlider,  &e.decaySlider,  &e.volumeSlider };
    const std::initializer_list<juce::Component*> browserSide{ &e.presetBrowser,      &e.savePresetButton,
                                                               &e.savePresetAsButton, &e.renamePresetButton,
                                                               &e.deletePresetButton, &e.closeBrowserButton };

    const auto expectShown = [&] (bool browserOpen)
    {
        for (auto* c : parameters)
            EXPECT_EQ (c->isVisible(), ! browserOpen) << c->getTitle();
        for (auto* c : browserSide)
            EXPECT_EQ (c->isVisible(), browserOpen) << c->getTitle();
        EXPECT_EQ (e.browserButton.isVisible(), ! browserOpen);
        EXPECT_TRUE (e.panelHeader.isVisible());
        EXPECT_EQ (e.panelHeader.mode, browserOpen ? DualColumnPanelHeader::browserMode : 0);
    };

    expectShown (false);
    // Calls the handler directly, as a click would.
    e.browserButton.onClick();
    expectShown (true);

    // Row buttons stay above the panel header they sit on.
    EXPECT_GT (e.editor.getIndexOfChildComponent (&e.closeBrowserButton),
               e.editor.getIndexOfChildComponent (&e.panelHeader));

    // Escape with Shift, Ctrl or Alt held, and a plain letter, are all declined and leave the
    // browser open.
    for (const auto& key :
         { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
           juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0),
           juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), juce::KeyPress ('a') })
        EXPECT_FALSE (e.editor.keyPressed (key));

    expectShown (true);
    // Bare Escape is taken and closes the browser; a second Escape finds nothing open and is
    // declined.
    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expectShown (false);
    EXPECT_FALSE (e.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "nothing to close";
}

TEST_F (EditorTest, TheBrowserOpensWithTheCurrentPresetInView)
{
    // Writes three user presets into the empty data folder, all holding the current patch, under
    // the ids user.Alder, user.Birch and user.Cedar.
    for (const auto* name : { "Alder", "Birch", "Cedar" })
    {
        juce::File written;
        ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), juce::String ("user.") + name,
                                          name, written));
    }

    struct Case
    {
        const char* current;
        int factoryIndex;
        const char* userPresetId;
    };

    // The cases cover both ends and the middle of the factory list, and both ends of the user
    // list. Scrolling to the top and to the bottom are therefore both exercised.
    const Case cases[] = {
        { "the first factory preset", 0, nullptr },  { "a middle one", 12, nullptr },
        { "the last factory preset", 24, nullptr },  { "the first user preset", 0, "user.Alder" },
        { "the last user preset", 0, "user.Cedar" },
    };

    for (const auto& c : cases)
    {
        processor.getPatchControl().forceLoadFactoryPreset (c.factoryIndex);
        auto editor = makeEditor();
        EditorTestAccess parts (*editor);
        auto& browser = parts.presetBrowser;

        // Loaded while the browser is closed, so the list has never had a size.
        if (c.userPresetId != nullptr)
            parts.currentPreset.loadUserPreset (c.userPresetId);

        parts.browserButton.onClick();
        const auto view = browser.listBox.getViewport()->getViewArea();
        // The view must hold more than four rows, so a current row that fits inside it proves a
        // scroll, not just a list short enough to show whole.
        ASSERT_GT (view.getHeight(), 4 * MiniPresetBrowser::rowHeight) << c.current;

        int current = -1;
        // Finds the first row marked as current and stops there.
        for (int row = 0; row < browser.getNumRows() && current < 0; ++row)
            if (browser.isCurrentRow (row))
                current = row;

        ASSERT_GE (current, 0) << c.current;
        // The current row's full band, at rowHeight per row, must lie inside the visible area.
        EXPECT_TRUE (view.contains (juce::Rectangle<int> (0, current * MiniPresetBrowser::rowHeight, view.getWidth(),
                                                          MiniPresetBrowser::rowHeight)))
            << c.current << ": row " << current << " against the view " << view.toString();
    }
}

TEST_F (EditorTest, AClickOnAUserPresetThatCannotBeLoadedSaysWhyInTheEditorsOwnDialog)
{
    juce::File written;
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "user.x", "Hollow", written));
    // Rewrites the file as a bare root element that has an id and a name but no values. The editor
    // can therefore name the preset in its message but cannot load it.
    ASSERT_TRUE (written.replaceWithText ("<Mivo1Preset id=\"user.x\" name=\"Hollow\"/>"));
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    parts.browserButton.onClick();

    parts.presetBrowser.onUserPresetChosen ("user.x");

    ASSERT_TRUE (parts.modal.isVisible());
    const auto& page = parts.modal.getPage();
    EXPECT_EQ (page.title, "Could Not Load Preset");
    EXPECT_EQ (page.message, "The file of \"Hollow\" holds no preset values.");
    ASSERT_EQ (page.buttons.size(), 1);
    EXPECT_EQ (page.buttons[0].text, "OK");
    // The failed load leaves the factory preset current.
    EXPECT_FALSE (parts.currentPreset.isUserPreset());

    // Return activates the single OK button and closes the dialog.
    EXPECT_TRUE (parts.modal.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (parts.modal.isVisible());
}

namespace
{
std::vector<juce::TextButton*> buttonsOf (juce::Component& editor)
{
    // Collects direct children of the editor that are TextButtons, visible or hidden, in child
    // order.
    std::vector<juce::TextButton*> buttons;

    for (auto* child : editor.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    return buttons;
}

juce::Image paintWhole (juce::Component& component)
{
    // Paints the component together with its children, as it appears on screen.
    return LookTestImages::paint (component.getWidth(), component.getHeight(),
                                  [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}
}

// Every button shows what it does and acts: its icon resolves and draws inside its square, one without text says what
// it does in a tooltip and a title of its own, an enabled one shows the pointing hand, and each acts on a click (the
// MIDI button on a drag).
TEST_F (EditorTest, EveryButtonDrawsItsIconShowsItsTooltipAndActs)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    const auto buttons = buttonsOf (*editor);
    ASSERT_FALSE (buttons.empty());
    std::set<juce::String> titles;

    for (auto* b : buttons)
    {
        const auto style = getButtonStyle (*b);
        const auto name = style.icon + "/" + b->getButtonText();
        EXPECT_TRUE (style.icon.isNotEmpty() || b->getButtonText().isNotEmpty()) << name;

        if (style.icon.isNotEmpty())
        {
            EXPECT_NE (getBaseIconDrawable (style.icon), nullptr) << name;
        }

        if (b->getButtonText().isEmpty())
        {
            EXPECT_TRUE (b->getTooltip().isNotEmpty()) << name;
            EXPECT_TRUE (b->getTitle().isNotEmpty()) << name;
            // insert reports a title that is already in the set, so two text-less buttons can
            // never share one.
            EXPECT_TRUE (titles.insert (b->getTitle()).second) << name << ": " << b->getTitle();
        }

        if (b->isVisible())
        {
            // A visible button shows the pointing hand exactly when it is enabled.
            EXPECT_EQ (hasPointingHand (*b), b->isEnabled()) << name;
        }

        // Every button except the MIDI drag button has a click handler.
        EXPECT_EQ (b->onClick != nullptr, b != &e.midiDragButton) << name;
    }

    // The browser's row buttons are laid out only while it is open.
    e.currentPreset.setPresetBrowserOpen (true);

    for (auto* b : buttons)
    {
        const auto style = getButtonStyle (*b);
        const auto name = style.icon + "/" + b->getButtonText();

        if (b->isVisible() && b->isEnabled())
        {
            EXPECT_TRUE (hasPointingHand (*b)) << name;
        }

        if (! style.iconOnly)
            continue;

        // The icon resolves and draws inside its centred square, and a button with chrome draws its outline.
        const auto image = paintWhole (*b);
        // The icon square is iconSize on each side, centred on the button and rounded outwards to
        // whole pixels.
        const auto centre = b->getLocalBounds().toFloat().getCentre();
        const auto square =
            juce::Rectangle<float> (style.iconSize, style.iconSize).withCentre (centre).getSmallestIntegerContainer();
        // Inside the outline, whatever differs from the fill is the icon.
        const auto fill = image.getPixelAt (2, 2);
        const auto inside = b->getLocalBounds().reduced (2);
        // Searches for lit pixels inside a two-pixel inset, so the outline is not counted, then
        // shifts the box back to button coordinates.
        const auto lit = LookTestImages::boundsWhere (image.getClippedImage (inside),
                                                      [fill] (juce::Colour pixel) { return pixel != fill; }) +
                         inside.getPosition();
        ASSERT_FALSE (lit.isEmpty()) << name;
        EXPECT_TRUE (square.contains (lit)) << name << ": " << lit.toString() << " outside " << square.toString();
        // The icon must span at least half the square's width, so an icon that is tiny or mostly
        // clipped fails.
        EXPECT_GE (lit.getWidth(), style.iconSize / 2) << name;
        // A pixel just inside the corner is painted only when the button has chrome.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha() > 0, ! style.chromeless) << name;
    }
}

// The browser button's label comes first and its icon right behind it, the pair against the right edge; a click
// toggles it, which the look shows.
TEST_F (EditorTest, TheBrowserButtonShowsItsIconAfterItsLabelAgainstTheRightEdge)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    auto& button = e.browserButton;
    const auto withIcon = LookTestImages::litBounds (paintWhole (button));

    const auto style = getButtonStyle (button);
    // Paints again with the icon removed, which gives the label's own extent to compare with.
    auto textOnly = style;
    textOnly.icon = {};
    setButtonStyle (button, textOnly);
    const auto label = LookTestImages::litBounds (paintWhole (button));
    // Puts the original style back, so the editor stays as it was built.
    setButtonStyle (button, style);

    ASSERT_FALSE (label.isEmpty());
    // The icon reaches more than 4 pixels past the label's right end and to within 3 pixels of the
    // button's right edge.
    EXPECT_GT (withIcon.getRight(), label.getRight() + 4);
    EXPECT_GE (withIcon.getRight(), button.getWidth() - 3);
    EXPECT_TRUE (button.getClickingTogglesState());
}

// The preset name shows centred in its colour, squeezed up to a quarter before it is cut short.
TEST_F (EditorTest, ThePresetNameShowsCentredInItsColourSqueezedBeforeItIsCut)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    auto& label = e.presetLabel;
    EXPECT_EQ (label.getName(), "presetLabel");
    EXPECT_EQ (label.getText(), "Default");

    const auto image = paintWhole (label);
    const auto lit = LookTestImages::litBounds (image);
    ControlTestSupport::expectDrawnIn (image, lit, ControlColours::presetNameText);
    // Centred means the gaps on the left and right differ by at most 2 pixels.
    EXPECT_NEAR (lit.getX(), label.getWidth() - lit.getRight(), 2);

    // The longest name that fits squeezed to three quarters is shown whole, one letter more is cut short.
    const auto width = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    const auto edited = [] (const juce::String& name) { return name + CurrentPreset::editedMark; };
    juce::String name = "W";

    // Adds one W at a time while the next longer name still fits at three quarters of its width.
    // The loop ends with the longest name that fits when squeezed.
    while (getStringWidth (label.getFont(), edited (name + "W")) * 0.75f < width)
        name += "W";

    // Makes sure the chosen name really needs squeezing, so the test covers the squeeze and not a
    // name that fits as it is.
    ASSERT_GE (getStringWidth (label.getFont(), edited (name)), width) << "wider than the label unsqueezed";
    label.setText (edited (name), juce::dontSendNotification);
    EXPECT_EQ (label.getShownText(), edited (name));
    label.setText (edited (name + "W"), juce::dontSendNotification);
    // One more W no longer fits even when squeezed, so the text shown is cut short.
    EXPECT_NE (label.getShownText(), edited (name + "W"));
}

TEST_F (EditorTest, ChildrenAreStackedInTheOrderTheyWereAddedUnderTheDialogAndHoverHelp)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    const std::vector<juce::Component*> panelHeaderButtons{ &e.browserButton,      &e.savePresetButton,
                                                            &e.savePresetAsButton, &e.renamePresetButton,
                                                            &e.deletePresetButton, &e.closeBrowserButton };
    // The expected order of every other child. The dialog and the hover panel come last, so they
    // draw over everything else.
    const std::vector<juce::Component*> others{
        &e.header,           &e.presetLabel,     &e.prevPresetButton,
        &e.nextPresetButton, &e.divisionStrip,   &e.feelStrip,
        &e.densitySlider,    &e.leapSlider,      &e.rhythmSlider,
        &e.oscillatorStrip,  &e.cutoffSlider,    &e.decaySlider,
        &e.volumeSlider,     &e.randomizeButton, &e.newSeedButton,
        &e.clearMapButton,   &e.scaleButton,     &e.helpButton,
        &e.midiDragButton,   &e.undoButton,      &e.redoButton,
        &e.aboveBelowToggle, &e.initButton,      &e.presetBrowser,
        &e.panelHeader,      &e.gridPanel,       &e.modal,
        &e.hoverPanel,
    };

    const auto check = [&]
    {
        // The panel header's buttons are left out here, since raising the visible ones above the
        // header moves them in the order.
        std::vector<juce::Component*> rest;
        for (auto* child : e.editor.getChildren())
            if (std::find (panelHeaderButtons.begin(), panelHeaderButtons.end(), child) == panelHeaderButtons.end())
                rest.push_back (child);

        EXPECT_EQ (rest, others);
        // The counts must agree as well, so no child goes unaccounted for.
        EXPECT_EQ (e.editor.getNumChildComponents(), (int) (others.size() + panelHeaderButtons.size()));

        // The buttons shown on the panel header are brought above it, never above the dialog.
        for (auto* button : panelHeaderButtons)
        {
            if (button->isVisible())
            {
                const auto index = e.editor.getIndexOfChildComponent (button);
                EXPECT_TRUE (index > e.editor.getIndexOfChildComponent (&e.panelHeader) &&
                             index < e.editor.getIndexOfChildComponent (&e.modal))
                    << button->getTitle();
            }
        }
    };

    // Checked with the browser closed and again open, since the two states show different buttons
    // on the panel header.
    check();
    e.currentPreset.setPresetBrowserOpen (true);
    check();

    EXPECT_FALSE (e.modal.isVisible());
    EXPECT_FALSE (e.hoverPanel.isVisible());
}

TEST_F (EditorTest, PaintsTheBackgroundAndThreePanelBoxes)
{
    auto editor = makeEditor();
    // Paints only the editor's own paint, without children, at 480 by 270.
    const auto image = LookTestImages::paint (480, 270, [&] (juce::Graphics& g) { editor->paint (g); });

    const auto background = getThemePalette().editorBackground;
    const auto box = LookTestImages::layered ({ background, juce::Colour (0x38141414) });
    const auto edge = LookTestImages::layered ({ background, juce::Colour (0x38141414), getThemePalette().border });

    struct Case
    {
        int x, y;
        juce::Colour colour;
    };

    // Points between the boxes show the plain background. Points inside a box show the box fill
    // over the background, and points on a box's edge add the border colour on top of that.
    for (const auto& c : { Case{ 2, 2, background }, Case{ 100, 30, background }, Case{ 100, 150, background },
                           Case{ 216, 16, edge }, Case{ 463, 51, edge }, Case{ 300, 30, box }, Case{ 216, 68, edge },
                           Case{ 235, 253, edge }, Case{ 225, 150, box }, Case{ 252, 68, edge }, Case{ 463, 253, edge },
                           Case{ 350, 150, box }, Case{ 244, 150, background }, Case{ 470, 260, background } })
        EXPECT_EQ (image.getPixelAt (c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F (EditorTest, MidiDragButtonShowsWhetherThereIsAPhraseToDrag)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& drag = parts.midiDragButton;

    struct Expected
    {
        bool enabled;
        float alpha;
        const char* tooltip;
    };

    const auto expectState = [&] (const Expected& x)
    {
        // The drag button reflects the processor only after refreshFromProcessor, so every check
        // refreshes first.
        editor->refreshFromProcessor();
        EXPECT_EQ (drag.isEnabled(), x.enabled) << x.tooltip;
        EXPECT_FLOAT_EQ (drag.getAlpha(), x.alpha);
        EXPECT_EQ (drag.getTooltip(), x.tooltip);
        EXPECT_EQ (hasPointingHand (drag), x.enabled);
    };

    expectState ({ false, 0.4f, "Hold a note to drag MIDI." });

    // Holding key 60 for four blocks gives the processor a phrase.
    holdKey (60);
    ASSERT_TRUE (processor.getPlaybackView().isPhraseNonEmpty());
    expectState ({ true, 1.0f, "Drag the phrase out as MIDI." });

    // No step ever triggers: the phrase has no notes.
    setRealValue (processor, ParameterIds::density, 0.0f);
    // Four more blocks with density 0 regenerate the phrase while the key is still held.
    renderBlocks (4);
    ASSERT_FALSE (processor.getPlaybackView().isPhraseNonEmpty());
    expectState ({ false, 0.4f, "This phrase has no notes to drag." });
}

TEST_F (EditorTest, ARestoredStateIsFoundByTheTickTheAsyncUpdateAndTheGridTickAndDropsTheHistory)
{
    // The state of a separate processor on factory preset 9, which is restored into this one
    // later.
    juce::MemoryBlock blob;
    {
        Mivo1AudioProcessor other;
        other.getPatchControl().forceLoadFactoryPreset (9);
        other.getStateInformation (blob);
    }

    struct Case
    {
        const char* trigger;
        std::function<void (TestEditor&)> run;
    };

    // Each of the three callbacks must notice the restore on its own.
    const Case cases[] = {
        { "tick", [] (TestEditor& e) { e.timerCallback(); } },
        { "asynchronous update", [] (TestEditor& e) { e.handleAsyncUpdate(); } },
        { "grid tick", [] (TestEditor& e) { EditorTestAccess (e).gridPanel.onPlaybackTick(); } },
    };

    for (const auto& c : cases)
    {
        processor.getPatchControl().forceLoadFactoryPreset (0);
        auto editor = makeEditor();
        EditorTestAccess parts (*editor);
        auto& history = parts.history;

        // Leaves both a redo entry and a pending edit, so dropping the history shows in every
        // flag.
        history.noteUserEdit();
        setRealValue (processor, ParameterIds::leap, 0.9f);
        history.commitPendingEdit();
        history.undo();
        history.noteUserEdit();
        ASSERT_TRUE (history.canRedo());

        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        c.run (*editor);

        EXPECT_FALSE (history.canUndo() || history.canRedo()) << c.trigger;
        EXPECT_FALSE (history.isEditPending()) << c.trigger;
        EXPECT_EQ (EditorTestAccess::getLastSnapshot (history).presetIndex, 9) << c.trigger;
        EXPECT_FALSE (parts.undoButton.isEnabled()) << c.trigger;
        EXPECT_EQ (parts.presetLabel.getText(), getFactoryPresetName (9)) << c.trigger;
    }

    // Hidden, the tick looks at nothing; shown again, it finds the restore.
    processor.getPatchControl().forceLoadFactoryPreset (0);
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    // While the editor is off screen the tick skips its work, so the reference stays on preset 0
    // until the editor is shown again.
    editor->onScreen = false;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    editor->timerCallback();
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (parts.history).presetIndex, 0);
    editor->onScreen = true;
    editor->timerCallback();
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (parts.history).presetIndex, 9);
}

// A host may add the editor to its window before that window is on screen, and then shows the window without a call
// to the editor: the tick must run all the same.
TEST_F (EditorTest, TheTickRunsOnceTheHostsWindowShowsAfterTheEditorWasAddedToIt)
{
    // A server that accepts the connection but never answers and keeps it open.
    LoopbackHttpServer silentServer ([] (LoopbackHttpServer::Connection& connection)
                                     { connection.holdUntilClientCloses(); });
    // A 200 ms result deadline, with the watchdog pushed a minute out. Within the 5 s wait, only
    // the deadline can end the request.
    RequestTimeLimits limits;
    limits.resultDeadlineMs = 200.0;
    limits.watchdogDelayMs = 60000;

    TestEditor editor (processor.getEditorViews(), silentServer.url(), limits);
    const auto& updateCheck = EditorTestAccess (editor).updateCheck;
    ASSERT_TRUE (EditorTestAccess::isInFlight (updateCheck));
    juce::Component hostWindow;
    // The editor is added while it reports being off screen, then turned on without any call to
    // it, as happens when a host shows its window.
    editor.onScreen = false;
    hostWindow.addAndMakeVisible (editor);
    editor.onScreen = true;

    // Only the tick's sweep fails a request that is past its deadline while its server stays silent.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return EditorTestAccess::getFailureCount (updateCheck) == 1; }, 5000));
    EXPECT_FALSE (EditorTestAccess::isInFlight (updateCheck));
}

// The toggle keeps the picture it last painted, as a window does, so a change that never asks for a repaint shows.
TEST_F (EditorTest, TheAboveBelowToggleShowsEveryChangeOfDirectionAtOnce)
{
    processor.getPatchControl().forceLoadFactoryPreset (12);
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& toggle = parts.aboveBelowToggle;
    // Buffered to an image, the toggle keeps showing its cached picture until something asks for a
    // repaint.
    toggle.setBufferedToImage (true);
    const auto shown = [&] { return editor->createComponentSnapshot (toggle.getBounds()); };

    struct Case
    {
        const char* change;
        std::function<void()> make;
        int direction;
    };

    // Program 13 turns the direction to below, stepping back to preset 12 returns it to above, and
    // undoing that step turns it to below again.
    const Case cases[] = {
        { "host program change to a below preset", [&] { processor.setCurrentProgram (13); }, 1 },
        { "step back to an above preset", [&] { parts.prevPresetButton.onClick(); }, 0 },
        { "undo of that step", [&] { parts.undoButton.onClick(); }, 1 },
    };

    for (const auto& c : cases)
    {
        const auto before = shown();
        c.make();
        ASSERT_EQ (processor.getPatchModel().getGridDirection(), c.direction) << c.change;
        // Waits until the toggle's pixels differ from the picture taken before the change.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! LookTestImages::samePixels (before, shown()); }))
            << c.change << ": the old icon stays";

        const auto after = shown();
        // A forced repaint must give the same pixels, which shows that the picture already on
        // screen was the new icon.
        toggle.repaint();
        EXPECT_TRUE (LookTestImages::samePixels (after, shown())) << c.change << ": the icon shown is not the new one";
    }
}

TEST_F (EditorTest, HostAutomationIsNeverAnUndoStepButBecomesTheReference)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& history = parts.history;

    // Set the way host automation would set it, with no edit note from the editor.
    setRealValue (processor, ParameterIds::density, 0.8f);
    // The reference and the label follow from the editor's own updates.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            return std::abs (EditorTestAccess::getLastSnapshot (history).values[2] - 0.8f) < 1e-6f &&
                   parts.presetLabel.getText() == "Default (edited)";
        },
        5000));
    EXPECT_FALSE (history.canUndo());
    EXPECT_NEAR (EditorTestAccess::getLastSnapshot (history).values[2], 0.8f, 1e-6);
    EXPECT_EQ (parts.presetLabel.getText(), "Default (edited)");

    // Notes the edit the way a slider drag would.
    parts.densitySlider.onUserEdit();
    setRealValue (processor, ParameterIds::density, 0.1f);
    history.commitPendingEdit();
    // Undo goes back to 0.8, the automation value, and leaves only redo available; the cursors of
    // the two buttons show it.
    parts.undoButton.onClick();
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.8f, 1e-6);
    EXPECT_TRUE (parts.redoButton.isEnabled());
    EXPECT_TRUE (hasPointingHand (parts.redoButton));
    EXPECT_FALSE (hasPointingHand (parts.undoButton));
}

TEST_F (EditorTest, AHostProgramChangeMakesThatFactoryPresetCurrentWithoutAStep)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    // Sets a user identity, lets refreshSavedBaseline find no file for it, then sets the identity
    // again. The processor therefore names a user preset when the program change arrives.
    processor.getPatchModel().setUserPresetIdentity ("user.x", "Mine");
    parts.currentPreset.refreshSavedBaseline(); // no such file: stays factory
    processor.getPatchModel().setUserPresetIdentity ("user.x", "Mine");

    processor.setCurrentProgram (6);
    // Waits for the label, since the editor picks up the host's change through the message loop.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return parts.presetLabel.getText() == getFactoryPresetName (6); }, 5000));

    juce::String id, name;
    EXPECT_FALSE (processor.getPatchModel().getUserPresetIdentity (id, name))
        << "the editor drops the identity in the processor too";
    EXPECT_EQ (parts.presetLabel.getText(), getFactoryPresetName (6));
    EXPECT_FALSE (parts.history.canUndo());
    EXPECT_EQ (EditorTestAccess::getLastSnapshot (parts.history).presetIndex, 6);
}

TEST_F (EditorTest, UndoAndRedoCrossAFactoryPresetLoadWithItsIdentity)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& preset = parts.currentPreset;
    // An edit that is noted and made but not committed. Selecting a factory preset commits it
    // first, which makes two steps in all: the edit and the load.
    parts.densitySlider.onUserEdit();
    setRealValue (processor, ParameterIds::density, 0.7f);

    preset.selectFactoryPreset (11);
    EXPECT_EQ (processor.getCurrentProgram(), 11);
    EXPECT_EQ (parts.presetLabel.getText(), getFactoryPresetName (11));

    parts.undoButton.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (parts.presetLabel.getText(), "Default (edited)");
    EXPECT_NEAR (realValue (processor, ParameterIds::density), 0.7f, 1e-6);

    parts.redoButton.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), 11);
    EXPECT_EQ (processor.getPatchModel().getSeed(), getFactoryPreset (11).seed());
    EXPECT_EQ (parts.presetLabel.getText(), getFactoryPresetName (11));
    EXPECT_EQ (EditorTestAccess::getUndoStack (parts.history).size(), 2u);
}

TEST_F (EditorTest, ClearingTheBelowMapLeavesTheRestAndUndoBringsItsPadsBack)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    // Three pads are set in the below map and two in the above map.
    const PadMask below = 0b1000000100001, above = 0b1001;
    processor.getPatchModel().setGridDirection (1);
    processor.getPatchModel().setBelowGridMask (below);
    processor.getPatchModel().setAboveGridMask (above);
    processor.getPatchModel().setSeed (4242);
    // Only the editor changes these; here the test did, so the editor takes them as they are.
    parts.history.forgetAll();

    // With the direction on below, clearing resets only the below map, to the root pad, and keeps
    // the seed.
    parts.clearMapButton.onClick();
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), PadMasks::rootPad);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), above);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 4242);

    parts.undoButton.onClick();
    EXPECT_EQ (processor.getPatchModel().getBelowGridMask(), below);
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), above);
    EXPECT_EQ (processor.getPatchModel().getSeed(), 4242);
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 1);
}

TEST_F (EditorTest, ATwoSecondSliderDragIsOneStepCommittedSoonAfterTheRelease)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& slider = parts.densitySlider;
    auto& history = parts.history;
    const auto start = realValue (processor, ParameterIds::density);

    mouseHeld = true;
    slider.mouseDown (mouseAt (slider, juce::Point<int> (10, 20)));
    const auto dragStart = juce::Time::getMillisecondCounterHiRes();

    // Drags one pixel further right every 20 ms for two seconds, stopping at x 90.
    for (int x = 10; juce::Time::getMillisecondCounterHiRes() - dragStart < 2000.0; x = juce::jmin (x + 1, 90))
    {
        auto drag =
            SyntheticMouse::event (slider, { (float) x, 20.0f }, SyntheticMouse::leftButton, { 10.0f, 20.0f }, true);
        slider.mouseDrag (drag);
        pumpMessagesFor (20);
    }

    EXPECT_TRUE (history.isEditPending());
    EXPECT_FALSE (history.canUndo()) << "nothing is committed while the button is held";
    EXPECT_EQ (parts.presetLabel.getText(), "Default (edited)");

    mouseHeld = false;
    // Released at x 90 with no button held, after the fixture flag has already been cleared.
    slider.mouseUp (mouseAt (slider, juce::Point<int> (90, 20), SyntheticMouse::noButton));

    // A commit armed while the button was held fires on its own after the release, at most the commit delay later
    // on a quiet machine; a busy one only delays it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return history.canUndo(); })) << "nothing was committed after the release";
    ASSERT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u);
    EXPECT_NEAR (EditorTestAccess::getUndoStack (history).back().values[2], start, 1e-6);
    // Waiting longer adds no further step.
    pumpMessagesFor (400);
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 1u) << "the later commits find nothing pending";
}

TEST_F (EditorTest, ArrowKeysOnAnOptionStripNoteAnEditUnlessAModifierIsHeld)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& history = parts.history;

    struct Case
    {
        juce::Component* from;
        juce::KeyPress key;
        bool noted;
    };

    // Right arrow, Space and Return on an option strip count as edits. A shifted arrow, a letter,
    // and an arrow on a slider do not.
    const Case cases[] = {
        { &parts.divisionStrip, juce::KeyPress (juce::KeyPress::rightKey), true },
        { &parts.feelStrip, juce::KeyPress (juce::KeyPress::spaceKey), true },
        { &parts.oscillatorStrip, juce::KeyPress (juce::KeyPress::returnKey), true },
        { &parts.oscillatorStrip, juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), false },
        { &parts.divisionStrip, juce::KeyPress ('x'), false },
        { &parts.densitySlider, juce::KeyPress (juce::KeyPress::leftKey), false },
    };

    for (const auto& c : cases)
    {
        // Each case starts with no pending edit.
        history.forgetAll();
        EXPECT_FALSE (editor->keyPressed (c.key, c.from)) << "the strip still handles the key";
        EXPECT_EQ (history.isEditPending(), c.noted) << c.key.getTextDescription();
    }
}

TEST_F (EditorTest, ADialogThatFollowsAnotherKeepsTheControlsDisabledUntilItCloses)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& modal = parts.modal;

    DialogPageSpec second;
    second.title = "Save As";
    second.buttons.add ({ "OK", 1 });

    DialogPageSpec first;
    first.title = "Name Reserved";
    first.buttons.add ({ "OK", 1 });

    // Closing the first page opens the second from its callback, so the controls must stay
    // disabled across the handover.
    modal.showPage (first, [&] (int, const juce::StringPairArray&) { modal.showPage (second, {}); });
    EXPECT_FALSE (parts.prevPresetButton.isEnabled());

    // While the page shows, an edit is recorded: the undo button must show it once the dialogs are gone.
    parts.densitySlider.onUserEdit();
    setRealValue (processor, ParameterIds::density, 0.3f);
    parts.history.commitPendingEdit();

    // Closing the first page with result 1 leaves the second page showing.
    modal.closeWithResult (1);
    ASSERT_TRUE (modal.isVisible());
    EXPECT_EQ (modal.getPage().title, "Save As");
    for (auto* control : std::initializer_list<juce::Component*>{ &parts.prevPresetButton, &parts.gridPanel,
                                                                  &parts.densitySlider, &parts.initButton })
        EXPECT_FALSE (control->isEnabled()) << "re-enabled under the second page";

    // With the last page closed the controls come back, and the undo button shows the edit
    // recorded while the dialogs were open.
    modal.closeWithResult (1);
    EXPECT_TRUE (parts.prevPresetButton.isEnabled());
    EXPECT_TRUE (parts.gridPanel.isEnabled());
    EXPECT_TRUE (parts.undoButton.isEnabled());
    EXPECT_FALSE (parts.redoButton.isEnabled());
}

TEST_F (EditorTest, EveryWiredControlReachesItsAction)
{
    auto editor = makeEditor();
    EditorTestAccess e (*editor);
    auto& history = e.history;
    const auto closeDialog = [&]
    {
        e.modal.dismiss();
        EXPECT_FALSE (e.modal.isVisible());
    };

    // Next from preset 0 goes to 1, two steps back wrap from 0 to 24, the browser picks 5 and init
    // returns to 0. That makes five loads.
    e.nextPresetButton.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    e.prevPresetButton.onClick();
    e.prevPresetButton.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    e.presetBrowser.onFactoryPresetChosen (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    e.initButton.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 5u) << "each load is one step";

    e.randomizeButton.onClick();
    e.newSeedButton.onClick();
    // The direction is still above here, so clearing resets the above map to the root pad.
    e.clearMapButton.onClick();
    EXPECT_EQ (EditorTestAccess::getUndoStack (history).size(), 8u) << "each pad-map action is one step";
    EXPECT_EQ (processor.getPatchModel().getAboveGridMask(), PadMasks::rootPad);

    e.aboveBelowToggle.onClick();
    EXPECT_EQ (processor.getPatchModel().getGridDirection(), 1);
    EXPECT_TRUE (history.isEditPending()) << "the flip is an edit, committed later";
    EXPECT_EQ (e.aboveBelowToggle.getTooltip(), "Pitches below the held note");

    e.scaleButton.onClick();
    EXPECT_EQ (e.modal.getPage().title, "Mivo Scale");
    closeDialog();

    e.helpButton.onClick();
    EXPECT_EQ (e.modal.getPage().title, "Mivo");
    e.header.onUpdateClicked();
    EXPECT_EQ (e.modal.getPage().title, "Mivo") << "the badge does nothing while a dialog shows";
    closeDialog();

    e.header.onMenuClicked();
    EXPECT_TRUE (e.infoDialogs.isInfoPageShowing());
    closeDialog();

    EXPECT_EQ (e.midiDragButton.phraseFileProvider().getFullPathName(), "") << "no key held, no file";

    e.browserButton.onClick();
    e.savePresetAsButton.onClick();
    ASSERT_EQ (e.modal.getPage().title, "Save Preset As");
    // Fills every text field of the dialog with the new name.
    for (auto* child : e.modal.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            field->setText ("Wired");
    e.modal.closeWithResult (1);
    EXPECT_EQ (e.presetLabel.getText(), "Wired");
    EXPECT_TRUE (e.savePresetButton.isEnabled()) << "a user preset is current once the page has closed";

    // A change made outside any edit note marks the user preset as edited; saving clears the mark.
    setRealValue (processor, ParameterIds::density, 0.1f);
    e.editor.refreshFromProcessor();
    ASSERT_EQ (e.presetLabel.getText(), "Wired (edited)");
    e.savePresetButton.onClick();
    EXPECT_EQ (e.presetLabel.getText(), "Wired");

    e.renamePresetButton.onClick();
    EXPECT_EQ (e.modal.getPage().title, "Rename Preset");
    closeDialog();
    e.deletePresetButton.onClick();
    EXPECT_EQ (e.modal.getPage().title, "Delete Preset");
    closeDialog();
}

TEST_F (EditorTest, TheScaleButtonsIconShowsWhetherAScaleLimitsThePads)
{
    auto editor = makeEditor();
    EditorTestAccess parts (*editor);
    auto& button = parts.scaleButton;

    const auto expectIconIn = [&] (juce::Colour colour)
    {
        const auto image = paintWhole (button);
        ControlTestSupport::expectDrawnIn (image, image.getBounds(), colour);
    };

    // Chromatic: white at 0.85.
    expectIconIn (juce::Colour (0xd9ffffff));

    // Setting a scale other than chromatic and refreshing changes both the tooltip and the icon's
    // colour.
    processor.getPatchModel().setScaleIndex (2);
    editor->refreshFromProcessor();
    EXPECT_EQ (button.getTooltip(), "Scale: Minor.");
    // Any other scale: the accent at 0.9.
    expectIconIn (juce::Colour (0xe65cdcff));
}
