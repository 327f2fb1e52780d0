/*
 * Tests EmbeddedModal, a dialog laid over its parent that shows one DialogPageSpec at a time and
 * reports the chosen button id and field texts through a DialogResultCallback. The fixture builds
 * a 480 by 270 parent with three siblings, one of them disabled beforehand, plus the hidden modal
 * covering the whole parent. Showing a page disables the siblings; closing restores each sibling's
 * earlier state before the callback runs. Tests drive the modal with closeWithResult, cancel,
 * dismiss, key presses and direct synthetic clicks. They check layout and colours by painting the
 * modal into an image and finding the card through its border colour.
 */
#include "Controls/EmbeddedModal.h"
#include "Controls/CustomLookAndFeel.h"
#include "Controls/ThemePalette.h"

#include "LookTestImages.h"
#include "MessageLoop.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Counting calls separates "never called" from a call; id -1 marks that no call has happened yet.
struct Result
{
    int calls = 0;
    int id = -1;
    juce::StringPairArray values;
};

// A plain editor stand-in: a few children, one of them already disabled, and the dialog on top.
struct EmbeddedModalTest : ::testing::Test
{
    // The look-and-feel is declared before parent, so it is destroyed after the component that
    // uses it.
    CustomLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::TextButton playButton{ "Play" }, undoButton{ "Undo" };
    juce::Label presetLabel;
    EmbeddedModal modal;
    Result result;
    // Every visibility change the modal reports, in order; tests compare whole sequences, for
    // example true then false for one show and close.
    std::vector<bool> visibilityEvents;

    EmbeddedModalTest()
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (480, 270);
        parent.addAndMakeVisible (playButton);
        parent.addAndMakeVisible (undoButton);
        parent.addAndMakeVisible (presetLabel);
        // Added as a hidden child, so only showing a page makes it visible.
        parent.addChildComponent (modal);
        // Disabled before any page shows, to prove that closing restores earlier states instead of
        // enabling every sibling.
        undoButton.setEnabled (false);
        // The modal covers the parent, so clicks outside the card land on its backdrop.
        modal.setBounds (parent.getLocalBounds());
        modal.setOnVisibilityChanged ([this] (bool visible) { visibilityEvents.push_back (visible); });
    }

    ~EmbeddedModalTest() override
    {
        // The callback is cleared first, so the teardown dismiss records no visibility event.
        modal.setOnVisibilityChanged (nullptr);
        modal.dismiss();
        parent.setLookAndFeel (nullptr);
    }

    // Each page shown through show gets a callback that counts calls and overwrites id and values,
    // so result reflects the latest close.
    DialogResultCallback recorder()
    {
        return [this] (int id, const juce::StringPairArray& values)
        {
            ++result.calls;
            result.id = id;
            result.values = values;
        };
    }

    void show (const DialogPageSpec& page) { modal.showPage (page, recorder()); }

    // Collects only the modal's direct children of the given type, in child order, which tests
    // treat as the order of the buttons and fields.
    template <typename Type>
    std::vector<Type*> childrenOf() const
    {
        std::vector<Type*> found;

        for (auto* child : modal.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);

        return found;
    }

    // The bounding box of every pixel exactly in the border colour. The card's outline uses that
    // colour, so the box is the card.
    juce::Rectangle<int> cardBounds() const
    {
        const auto image = paintModal();
        const auto card = getThemePalette().border;
        return LookTestImages::boundsWhere (image, [card] (juce::Colour c) { return c == card; });
    }

    juce::Image paintModal() const
    {
        // The const_cast is needed because this helper is const while Component::paint is not.
        return LookTestImages::paint (modal.getWidth(), modal.getHeight(),
                                      [this] (juce::Graphics& g) { const_cast<EmbeddedModal&> (modal).paint (g); });
    }

    // Calls mouseDown and mouseUp on the target directly, so no hit testing picks the component.
    // The left button is used unless another is given.
    void click (juce::Component& target, juce::Point<int> position,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto event = SyntheticMouse::at (target, position, mods);
        target.mouseDown (event);
        target.mouseUp (event);
    }
};

// Cancel carries id 0, which escape, the backdrop and the tests treat as the cancel result; OK
// carries 1.
DialogPageSpec okCancelPage()
{
    DialogPageSpec page;
    page.title = "Delete preset";
    page.message = "Delete \"Pad\"?";
    page.addButton ({ "Cancel", 0 });
    page.addButton ({ "OK", 1 });
    return page;
}

// Has no id-0 button, which matters for escape and backdrop clicks.
DialogPageSpec okOnlyPage()
{
    DialogPageSpec page;
    page.title = "Saved";
    page.addButton ({ "OK", 1 });
    return page;
}
}

TEST_F (EmbeddedModalTest, ShowingDisablesEverySiblingAndClosingRestoresEachOnesState)
{
    show (okCancelPage());

    EXPECT_TRUE (modal.isVisible());
    EXPECT_FALSE (playButton.isEnabled());
    EXPECT_FALSE (undoButton.isEnabled());
    EXPECT_FALSE (presetLabel.isEnabled());

    // A second showPage while a page is visible replaces it; the new callback samples the state at
    // the moment it runs.
    bool hiddenAndRestoredInCallback = false;
    modal.showPage (
        okCancelPage(), [&] (int, const juce::StringPairArray&)
        { hiddenAndRestoredInCallback = ! modal.isVisible() && playButton.isEnabled() && presetLabel.isEnabled(); });
    modal.closeWithResult (1);

    EXPECT_TRUE (hiddenAndRestoredInCallback);
    EXPECT_FALSE (modal.isVisible());
    EXPECT_TRUE (playButton.isEnabled());
    EXPECT_FALSE (undoButton.isEnabled()) << "a sibling disabled before the page stays disabled";
    // The first page's recorder was never called.
    EXPECT_EQ (result.calls, 0) << "replacing a page drops its callback uncalled";
    // Replacing a shown page reports false then true, so one show, one replacement and one close
    // give four events.
    EXPECT_EQ (visibilityEvents, (std::vector<bool>{ true, false, true, false }));
    // The page's buttons are removed once it closes.
    EXPECT_TRUE (childrenOf<juce::TextButton>().empty());
}

TEST_F (EmbeddedModalTest, ASiblingDeletedWhileThePageShowsIsSkippedOnClose)
{
    // Added before the page shows, so it is among the disabled siblings. Destroying it during the
    // page must not break restoring the others.
    auto extra = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*extra);
    show (okCancelPage());
    extra.reset();

    modal.closeWithResult (0);
    EXPECT_TRUE (playButton.isEnabled());
    EXPECT_EQ (result.id, 0);
}

TEST_F (EmbeddedModalTest, ClosingAndDismissingDoNothingWhileHidden)
{
    // None of the three calls does anything without a page: no callback and no event.
    modal.closeWithResult (1);
    modal.cancel();
    modal.dismiss();
    EXPECT_EQ (result.calls, 0);
    EXPECT_TRUE (visibilityEvents.empty());

    show (okCancelPage());
    // Dismiss hides and restores the siblings without calling the page's callback.
    modal.dismiss();
    EXPECT_EQ (result.calls, 0);
    EXPECT_EQ (visibilityEvents, (std::vector<bool>{ true, false }));
    EXPECT_TRUE (playButton.isEnabled());
}

TEST_F (EmbeddedModalTest, AResultCallbackMayOpenTheNextPage)
{
    // The callback opens the next page from inside the close.
    modal.showPage (okCancelPage(), [this] (int, const juce::StringPairArray&) { show (okOnlyPage()); });
    modal.closeWithResult (1);

    EXPECT_TRUE (modal.isVisible());
    EXPECT_FALSE (playButton.isEnabled());
    // The close that leads straight into the next page reports no false between the two showings.
    EXPECT_EQ (visibilityEvents, (std::vector<bool>{ true, true, false }));

    modal.closeWithResult (1);
    // Only the second page used the recorder, so one call.
    EXPECT_EQ (result.calls, 1);
    EXPECT_TRUE (playButton.isEnabled());
    EXPECT_FALSE (undoButton.isEnabled());
}

TEST_F (EmbeddedModalTest, EscapeAndReturnFollowTheirFlagsAndAreAlwaysConsumed)
{
    struct Case
    {
        const char* name;
        DialogPageSpec page;
        juce::KeyPress key;
        int expectedCalls, expectedId;
    };

    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    auto noEscape = okCancelPage();
    noEscape.escapeCancels = false;
    auto noReturn = okCancelPage();
    noReturn.returnAccepts = false;
    auto otherIds = okCancelPage();
    // OK's id becomes 2; return then reports the last button's id, whatever it is.
    otherIds.buttons.getReference (1).id = 2;

    // With no id-0 button, escape reports the lone button's id. With no buttons at all, both keys
    // report 0.
    const Case cases[] = {
        { "escape cancels", okCancelPage(), escape, 1, 0 },
        { "return accepts", okCancelPage(), enter, 1, 1 },
        { "escape on a lone OK reports its id", okOnlyPage(), escape, 1, 1 },
        { "return falls to the last button", otherIds, enter, 1, 2 },
        { "no buttons: escape gives 0", {}, escape, 1, 0 },
        { "no buttons: return gives 0", {}, enter, 1, 0 },
        { "escape switched off", noEscape, escape, 0, -1 },
        { "return switched off", noReturn, enter, 0, -1 },
    };

    for (const auto& c : cases)
    {
        // Resets to zero calls and id -1 before each case.
        result = {};
        show (c.page);
        // Escape and return are consumed even when their flag is off, so they never reach the
        // parent.
        EXPECT_TRUE (modal.keyPressed (c.key)) << c.name;
        EXPECT_EQ (result.calls, c.expectedCalls) << c.name;
        EXPECT_EQ (result.id, c.expectedId) << c.name;
        // Only a key that fired closes the page; a switched-off key leaves it shown.
        EXPECT_EQ (modal.isVisible(), c.expectedCalls == 0) << c.name;
        modal.dismiss();
    }

    show (okCancelPage());
    EXPECT_FALSE (modal.keyPressed (juce::KeyPress ('a'))) << "other keys pass on";
    // Escape with ctrl is not treated as escape and passes on.
    EXPECT_FALSE (modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    // Tab and shift-tab are consumed without closing or reporting.
    EXPECT_TRUE (modal.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (modal.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (result.calls, 0);
}

TEST_F (EmbeddedModalTest, TheBackdropCancelsOnlyWhenAButtonCarriesTheCancelId)
{
    show (okOnlyPage());
    // (4, 4) lies on the backdrop, outside the centred card.
    click (modal, { 4, 4 });
    EXPECT_TRUE (modal.isVisible()) << "no button has id 0";

    show (okCancelPage());
    const auto card = cardBounds();
    click (modal, card.getCentre());
    click (modal, card.getTopLeft() + juce::Point<int> (20, 10)) /* the title */;
    click (modal, { 4, 4 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (modal.isVisible()) << "clicks in the card and right clicks close nothing";

    // A plain left click on the backdrop cancels with id 0 once a button carries that id.
    click (modal, { 4, 4 });
    EXPECT_FALSE (modal.isVisible());
    EXPECT_EQ (result.id, 0);
}

TEST_F (EmbeddedModalTest, OnlyTheLeftMouseButtonClicksADialogButton)
{
    show (okCancelPage());
    auto buttons = childrenOf<juce::TextButton>();
    ASSERT_EQ (buttons.size(), 2u);

    // A right click on OK is ignored.
    click (*buttons[1], { 5, 5 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (modal.isVisible());

    click (*buttons[1], { 5, 5 });
    EXPECT_FALSE (modal.isVisible());
    EXPECT_EQ (result.id, 1);
}

TEST_F (EmbeddedModalTest, ButtonsSitRightAlignedAtTheFootOfTheCardWithTheirRoles)
{
    auto page = okCancelPage();
    page.buttons.getReference (1).destructive = true;
    show (page);

    const auto card = cardBounds();
    // The card spans 480 - 2 * 16 = 448 px from x 16 and is centred on y 135, half of 270.
    EXPECT_EQ (card.getX(), 16);
    EXPECT_EQ (card.getWidth(), 448);
    EXPECT_GE (card.getHeight(), 200);
    EXPECT_EQ (card.getY(), 135 - card.getHeight() / 2);

    const auto buttons = childrenOf<juce::TextButton>();
    ASSERT_EQ (buttons.size(), 2u);
    // The last button ends 16 px inside the card's right edge, at 448. Buttons are 8 px apart, sit
    // 44 px above the card's bottom, are 28 px high and at least 64 px wide.
    EXPECT_EQ (buttons[1]->getRight(), 16 + 448 - 16);
    EXPECT_EQ (buttons[0]->getRight() + 8, buttons[1]->getX());
    EXPECT_EQ (buttons[0]->getY(), card.getBottom() - 44);
    EXPECT_EQ (buttons[0]->getHeight(), 28);
    EXPECT_GE (buttons[0]->getWidth(), 64);
    EXPECT_EQ (getButtonStyle (*buttons[0]).role, ButtonRole::standard);
    // Marking a button destructive changes only its style role.
    EXPECT_EQ (getButtonStyle (*buttons[1]).role, ButtonRole::destructive);
}

TEST_F (EmbeddedModalTest, ButtonsThatDoNotFitShareTheColumnEquallyButNeverBelow64)
{
    DialogPageSpec page;

    for (int i = 0; i < 4; ++i)
        page.addButton ({ "A rather long caption " + juce::String (i), i });

    show (page);
    for (auto* button : childrenOf<juce::TextButton>())
        EXPECT_EQ (button->getWidth(), (416 - 32 + 8) / 4);

    // In a 140 px wide parent an equal share would fall under 64, so every button stays at 64 and
    // the row runs past the card.
    juce::Component wide;
    wide.setSize (140, 270);
    wide.addChildComponent (modal);
    modal.setBounds (wide.getLocalBounds());
    show (page);

    for (auto* button : childrenOf<juce::TextButton>())
        EXPECT_EQ (button->getWidth(), 64) << "the row overflows rather than shrinking further";

    // The modal goes back to parent before wide, a local, is destroyed, so the fixture's teardown
    // finds it where it expects.
    modal.dismiss();
    parent.addChildComponent (modal);
}

// In these field specs the fourth flag asks for a password, the fifth for read-only and the sixth
// for multiple lines.
TEST_F (EmbeddedModalTest, FieldsReportTheirTextsByNameIgnoringCase)
{
    auto page = okCancelPage();
    page.fields.add ({ "name", "Preset name", "Pad" });
    page.fields.add ({ "notes", {}, "first", false, false, true });
    page.fields.add ({ "NAME", {}, "later wins" });
    page.fields.add ({ "secret", {}, "pw", true });
    show (page);

    const auto fields = childrenOf<juce::TextEditor>();
    ASSERT_EQ (fields.size(), 4u);
    // A single-line field is 28 px high and a multi-line one 84, 8 px apart, at x 32 and 416 px
    // wide.
    EXPECT_EQ (fields[0]->getHeight(), 28);
    EXPECT_EQ (fields[1]->getHeight(), 84);
    EXPECT_EQ (fields[1]->getY(), fields[0]->getBottom() + 8);
    EXPECT_EQ (fields[0]->getX(), 32);
    EXPECT_EQ (fields[0]->getWidth(), 416);
    EXPECT_TRUE (fields[1]->isMultiLine());
    EXPECT_EQ (fields[3]->getPasswordCharacter(), (juce::juce_wchar) '*');

    fields[3]->setText ("typed", false);
    modal.closeWithResult (1);

    // "name" and "NAME" merge into one key, and the later field's text wins. StringPairArray looks
    // keys up ignoring case, so "Name" and "SECRET" find them.
    EXPECT_EQ (result.values.size(), 3);
    EXPECT_EQ (result.values["Name"], "later wins");
    EXPECT_EQ (result.values["notes"], "first");
    // A password field reports the typed text, not the mask characters.
    EXPECT_EQ (result.values["SECRET"], "typed");
}

TEST_F (EmbeddedModalTest, AFieldAccepts512CharactersWhenNoLimitIsGiven)
{
    auto page = okCancelPage();
    page.fields.add ({ "name", {}, {} });
    // The seventh argument caps the field at 4 characters.
    page.fields.add ({ "short", {}, {}, false, false, false, 4 });
    show (page);

    const auto fields = childrenOf<juce::TextEditor>();
    ASSERT_EQ (fields.size(), 2u);
    fields[0]->insertTextAtCaret (juce::String::repeatedString ("x", 600));
    fields[1]->insertTextAtCaret ("abcdef");
    // With no limit, 600 inserted characters are cut to 512.
    EXPECT_EQ (fields[0]->getText().length(), 512);
    EXPECT_EQ (fields[1]->getText(), "abcd");
}

TEST_F (EmbeddedModalTest, ReturnInASingleLineFieldAcceptsAndEscapeCancels)
{
    auto page = okCancelPage();
    page.fields.add ({ "name", {}, "Pad" });
    show (page);

    // The key goes to the editor and the result arrives later, so messages are pumped until the
    // callback has run.
    childrenOf<juce::TextEditor>()[0]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return result.calls == 1; }));
    EXPECT_EQ (result.id, 1);
    EXPECT_EQ (result.values["name"], "Pad");

    show (page);
    childrenOf<juce::TextEditor>()[0]->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return result.calls == 2; }));
    EXPECT_EQ (result.id, 0);
}

TEST_F (EmbeddedModalTest, UpdatePageKeepsTypedTextAcrossPagesButNotForReadOnlyFields)
{
    auto first = okCancelPage();
    first.fields.add ({ "Name", {}, "start" });
    // Read-only field: a page update must show the page's text, not what was typed.
    first.fields.add ({ "info", {}, "fixed", false, true });
    show (first);

    auto fields = childrenOf<juce::TextEditor>();
    fields[0]->setText ("typed", false);
    fields[1]->setText ("scribbled", false);

    auto second = okCancelPage();
    second.fields.add ({ "info", {}, "fixed", false, true });
    second.fields.add ({ "NAME", {}, "other" });
    // The update matches fields by name ignoring case, even though their order changed.
    modal.updatePage (second, recorder());

    fields = childrenOf<juce::TextEditor>();
    ASSERT_EQ (fields.size(), 2u);
    // "scribbled" is dropped and the read-only text comes back from the new page.
    EXPECT_EQ (fields[0]->getText(), "fixed");
    EXPECT_TRUE (fields[0]->isReadOnly());
    // "typed" survives although the field moved and its name changed case.
    EXPECT_EQ (fields[1]->getText(), "typed");
    // The siblings stay disabled as well, since the page never closed.
    EXPECT_EQ (visibilityEvents, (std::vector<bool>{ true })) << "an update is no new showing";
    EXPECT_FALSE (playButton.isEnabled());

    modal.closeWithResult (1);
    EXPECT_TRUE (playButton.isEnabled());

    show (second);
    // showPage starts afresh, so the page's own text "other" appears.
    EXPECT_EQ (childrenOf<juce::TextEditor>()[1]->getText(), "other") << "a new page forgets typed text";
}

TEST_F (EmbeddedModalTest, TabsAreHitEightPixelsBesideTheirTextAndOnlyAChangeIsReported)
{
    std::vector<int> changes;
    auto page = okOnlyPage();
    page.tabs = { "INFO", "HELP", "SETTINGS" };
    page.onTabChanged = [&changes] (int tab) { changes.push_back (tab); };
    show (page);

    // The tab texts are the only ink in the header row (the title is a child); split it into runs.
    const auto image = paintModal();
    const auto card = cardBounds();
    const auto headerFill = getThemePalette().dialogTabBar;
    std::vector<juce::Range<int>> runs;

    // Columns inside the card's outline, rows over the 35 px header band; a column counts as ink
    // if any pixel differs from the header fill.
    for (int x = card.getX() + 1; x < card.getRight() - 1; ++x)
    {
        bool ink = false;

        for (int y = card.getY() + 1; y < card.getY() + 35; ++y)
            ink = ink || image.getPixelAt (x, y) != headerFill;

        if (! ink)
            continue;

        // A gap of more than 6 px starts a new run, which joins the letters of one tab and
        // separates the tabs.
        if (runs.empty() || x - runs.back().getEnd() > 6)
            runs.push_back ({ x, x + 1 });
        else
            runs.back().setEnd (x + 1);
    }

    ASSERT_EQ (runs.size(), 3u);
    EXPECT_GT (runs[0].getStart(), card.getCentreX()) << "tabs sit at the right of the header";
    EXPECT_LE (runs[2].getEnd(), card.getRight() - 16);
    // runs[1] is the second tab, index 1.
    const auto firstTextX = runs[1].getStart();

    // 12 px left of that tab's text misses; 7 px lies inside the 8 px widening and selects tab 1.
    click (modal, { firstTextX - 12, card.getY() + 18 });
    EXPECT_TRUE (changes.empty()) << "beyond the widened rectangle";

    click (modal, { firstTextX - 7, card.getY() + 18 });
    EXPECT_EQ (changes, (std::vector<int>{ 1 }));

    // Clicking the selected tab again reports nothing, and tab clicks never close the page.
    click (modal, { firstTextX - 7, card.getY() + 18 });
    EXPECT_EQ (changes, (std::vector<int>{ 1 })) << "the selected tab reports nothing";
    EXPECT_TRUE (modal.isVisible());
}

TEST_F (EmbeddedModalTest, ATallMessageScrollsButTheSameTextAsSegmentsIsCutOff)
{
    const auto longText = juce::String::repeatedString ("A message that goes on and on. ", 60);
    auto page = okCancelPage();
    page.message = longText;
    show (page);

    const auto viewports = childrenOf<juce::Viewport>();
    ASSERT_EQ (viewports.size(), 1u);
    auto* viewport = viewports[0];
    EXPECT_TRUE (viewport->isVisible());
    // The card stops growing at 238 px, and the message scrolls vertically in a viewport with a 6
    // px bar. The content is 416 - 8 px wide.
    EXPECT_EQ (cardBounds().getHeight(), 238);
    EXPECT_TRUE (viewport->isVerticalScrollBarShown());
    EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
    EXPECT_EQ (viewport->getScrollBarThickness(), 6);
    EXPECT_EQ (viewport->getViewedComponent()->getWidth(), 416 - 8);
    EXPECT_GT (viewport->getViewedComponent()->getHeight(), viewport->getHeight());

    // The same text as segments replaces the message: the viewport hides and the card keeps the
    // same height, so the text is cut off instead of scrolled.
    page.segments.add ({ longText, false });
    show (page);
    EXPECT_FALSE (viewport->isVisible());
    EXPECT_EQ (cardBounds().getHeight(), 238);
}

TEST_F (EmbeddedModalTest, SegmentsReplaceThePlainMessageAndDrawTheirAccent)
{
    auto page = okCancelPage();
    page.message = "plain";
    page.segments.add ({ "Saved as ", false });
    page.segments.add ({ "WWWWWWWW", true });
    show (page);

    // The viewport holding the plain message is hidden once segments exist.
    EXPECT_FALSE (childrenOf<juce::Viewport>()[0]->isVisible());

    const auto image = paintModal();
    const auto accent = getThemePalette().accentText;
    // The accented segment draws in accentText, the only source of that colour here.
    const auto accentPixels = LookTestImages::boundsWhere (image, [accent] (juce::Colour c) { return c == accent; });
    EXPECT_FALSE (accentPixels.isEmpty());
    EXPECT_GT (accentPixels.getY(), cardBounds().getY() + 36) << "the rich text sits below the header";
}

TEST_F (EmbeddedModalTest, PaintingDimsTheBackdropAndDrawsTheCardAndHeader)
{
    show (okCancelPage());
    const auto image = paintModal();
    const auto& palette = getThemePalette();
    const auto card = cardBounds();

    // The backdrop is dimmed outside the card, the header fills the top band with the tab bar
    // colour, a border line lies 36 px below the card top, and the body uses the card colour.
    EXPECT_EQ (image.getPixelAt (2, 2), LookTestImages::layered ({ palette.dialogBackdrop }));
    EXPECT_EQ (image.getPixelAt (card.getX() + 4, card.getY() + 4), palette.dialogTabBar);
    EXPECT_EQ (image.getPixelAt (card.getX() + 4, card.getY() + 36), palette.border) << "the line below the header";
    EXPECT_EQ (image.getPixelAt (card.getX() + 4, card.getBottom() - 10), palette.dialogCard);
}

TEST_F (EmbeddedModalTest, CustomContentGoesBelowTheFieldsAndAnEmptyFactoryReservesNothing)
{
    auto page = okCancelPage();
    page.fields.add ({ "name", {}, {} });
    page.contentHeight = 40;
    page.contentFactory = [] { return std::make_unique<juce::Component>(); };
    show (page);

    const auto* field = childrenOf<juce::TextEditor>()[0];
    juce::Component* content = nullptr;

    // The content is the one child that is none of the modal's own kinds of control.
    for (auto* child : modal.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) == nullptr && dynamic_cast<juce::Button*> (child) == nullptr &&
            dynamic_cast<juce::Label*> (child) == nullptr && dynamic_cast<juce::Viewport*> (child) == nullptr)
            content = child;

    ASSERT_NE (content, nullptr);
    // The content sits 8 px below the last field, aligned with the fields, at the page's
    // contentHeight.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (32, field->getBottom() + 8, 416, 40));
    EXPECT_TRUE (content->isVisible());

    // A factory that returns nothing makes contentHeight count for nothing.
    page.contentFactory = [] { return std::unique_ptr<juce::Component>(); };
    page.contentHeight = 400;
    show (page);
    EXPECT_EQ (cardBounds().getHeight(), 200) << "the smallest card: no height kept for missing content";
    // Three labels and viewport, the one field and the two buttons, with no content child.
    EXPECT_EQ (modal.getNumChildComponents(), 3 + 1 + 2) << "labels and viewport, one field, two buttons";
}
