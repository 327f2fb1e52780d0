/*
 * Checks the hover help card and the controller that drives it. HoverInfoPanel turns tooltip text
 * into a sentence and wraps it into at most nine lines. It sizes itself between 144 and 288 pixels
 * wide and places itself near the mouse inside its parent; the panel tests call its text helpers,
 * showInfo and placeNear directly. HoverInfoController gets synthetic mouse events from
 * SyntheticMouse::at, and its timer is fired by hand. Each controller test therefore steps through
 * move, 250 ms delay and show, then the events that hide the help or restart the delay.
 */
#include "Controls/HoverInfoPanel.h"
#include "Controls/HoverInfoController.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

#include "ControlsTestAccess.h"
#include "LookTestImages.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using SyntheticMouse::at;

namespace
{
// A plain component whose tooltip is set at construction, so the controller has text to find when
// the mouse is over it.
struct TipComponent : juce::Component, juce::SettableTooltipClient
{
    explicit TipComponent (const juce::String& tooltip) { setTooltip (tooltip); }
};

// An editor-sized parent with the panel as a child, placed at the screen origin.
struct HoverInfoPanelTest : ::testing::Test
{
    juce::Component editor;
    HoverInfoPanel panel;

    // addChildComponent leaves the panel hidden, so it only becomes visible through showInfo or
    // the controller.
    HoverInfoPanelTest()
    {
        editor.setBounds (0, 0, 480, 270);
        editor.addChildComponent (panel);
    }
};

// Built once and reused; the expected widths in the tests below are measured with it.
const juce::Font& textFont()
{
    static const auto font = getMonoFont (11.0f, false);
    return font;
}
}

TEST (HoverInfoPanelText, TooltipsBecomeSentences)
{
    // Each pair is input and expected result. Surrounding whitespace is trimmed, and a full stop
    // is added unless the text already ends in '.', '!' or '?'. Blank or empty text gives an empty
    // string. Only the last character decides, so an inner full stop or a closing quote still gets
    // one.
    const std::pair<const char*, const char*> cases[] = {
        { "Load a preset", "Load a preset." },
        { "  Done.  ", "Done." },
        { "Careful!", "Careful!" },
        { "Really?", "Really?" },
        { "   \t ", "" },
        { "", "" },
        { "Two. Then more", "Two. Then more." },
        { "Ends in \"quote\"", "Ends in \"quote\"." },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (HoverInfoPanel::asSentence (text), expected) << text;
}

TEST (HoverInfoPanelText, WrappingKeepsWordsAndQuotedPartsWhole)
{
    // A limit just wider than "abc def" lets exactly those two words share a line, so "ghi" must
    // start a new one.
    const auto spaceWidth = getMonoFont (11.0f, false).getStringWidthFloat ("abc def") + 0.5f;

    EXPECT_EQ (HoverInfoPanel::wrapText ("abc def ghi", textFont(), spaceWidth),
               juce::StringArray ({ "abc def", "ghi" }));
    // The quoted phrase is wider than the limit yet stays on one line, quotes included, instead of
    // being broken at its spaces.
    EXPECT_EQ (HoverInfoPanel::wrapText ("say \"a b c d e f\" x", textFont(), spaceWidth),
               juce::StringArray ({ "say", "\"a b c d e f\"", "x" }));
    // A blank line between paragraphs survives as an empty entry; 272 matches the widest panel,
    // 288, less 8 on each side.
    EXPECT_EQ (HoverInfoPanel::wrapText ("one\n\ntwo", textFont(), 272.0f), juce::StringArray ({ "one", "", "two" }));
    // A single word wider than the limit is kept whole rather than split.
    EXPECT_EQ (HoverInfoPanel::wrapText ("unbreakable", textFont(), 10.0f), juce::StringArray ({ "unbreakable" }));
}

TEST_F (HoverInfoPanelTest, ShorteningEndsInAnEllipsisThatFits)
{
    // The font is monospaced, so "abcde..." is as wide as "abcdefgh", and both fit in width + 0.5.
    const auto width = getMonoFont (11.0f, false).getStringWidthFloat ("abcdefgh");

    EXPECT_EQ (panel.fitWithEllipsis ("abcdefgh", width + 0.5f), "abcdefgh");
    EXPECT_EQ (panel.fitWithEllipsis ("abcdefghijk", width + 0.5f), "abcde...");
    // When not even the ellipsis fits in one pixel, the result is the bare ellipsis rather than
    // empty text.
    EXPECT_EQ (panel.fitWithEllipsis ("abc", 1.0f), "...");
}

TEST_F (HoverInfoPanelTest, SizeFollowsTheLinesWithinLimits)
{
    // One short line gives the minimum size: 144 wide and 32 high, which is 16 per line plus 16.
    // The same rule gives 160 for nine lines and 64 for three.
    panel.showInfo ("Short", { 100, 100 });
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getText(), "Short.");
    EXPECT_EQ (panel.getWidth(), 144) << "never narrower";
    EXPECT_EQ (panel.getHeight(), 32);

    juce::StringArray manyLines;

    for (int i = 1; i <= 40; ++i)
        manyLines.add ("Line " + juce::String (i));

    panel.showInfo (manyLines.joinIntoString ("\n"), { 100, 100 });
    EXPECT_EQ (ControlsTestAccess::getLines (panel).size(), 9);
    EXPECT_EQ (ControlsTestAccess::getLines (panel)[8], "Line 9");
    EXPECT_EQ (panel.getHeight(), 160);

    const auto longWord = juce::String::repeatedString ("W", 60);
    // Sixty W's cannot be broken, so the text wraps around them into three lines, and the width
    // stops at its 288 maximum however wide the word is.
    panel.showInfo ("Go " + longWord + " now", { 100, 100 });
    EXPECT_EQ (ControlsTestAccess::getLines (panel),
               juce::StringArray (juce::String ("Go"), longWord, juce::String ("now.")));
    EXPECT_EQ (panel.getWidth(), 288) << "never wider";
    EXPECT_EQ (panel.getHeight(), 64);
}

TEST_F (HoverInfoPanelTest, ALongNinthLineIsShortened)
{
    // Eight one-letter paragraphs, then 80 unbreakable y's, then "z". The y line lands ninth, so
    // it is both the last kept line and too wide, and "z" is dropped.
    juce::StringArray paragraphs;

    for (int i = 0; i < 8; ++i)
        paragraphs.add ("x");

    paragraphs.add (juce::String::repeatedString ("y", 80));
    paragraphs.add ("z");
    panel.showInfo (paragraphs.joinIntoString ("\n"), {});

    ASSERT_EQ (ControlsTestAccess::getLines (panel).size(), 9);
    EXPECT_TRUE (ControlsTestAccess::getLines (panel)[8].endsWith ("..."));
    // 272.5 is the text width of a 288 panel plus the same half-pixel tolerance used above.
    EXPECT_LE (textFont().getStringWidthFloat (ControlsTestAccess::getLines (panel)[8]), 272.5f);
}

TEST_F (HoverInfoPanelTest, BlankTextHidesThePanel)
{
    panel.showInfo ("Visible", { 10, 10 });
    ASSERT_TRUE (panel.isVisible());
    // Whitespace-only text becomes an empty sentence, and showInfo hides the panel for it.
    panel.showInfo ("  ", { 10, 10 });
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (HoverInfoPanelTest, PlacementStaysInsideTheEditor)
{
    panel.showInfo ("Help", {}); // 144 x 32
    struct Case
    {
        juce::Point<int> mouse, expected;
    };

    // With a 144 x 32 panel in a 480 x 270 editor, the panel sits 16 right of and below the mouse.
    // If it would come within 8 of the right or bottom edge, it flips to 16 left or above: x = 400
    // - 16 - 144 = 240, y = 250 - 16 - 32 = 202. It also stays at least 8 from the top and left.
    const Case cases[] = {
        { { 100, 100 }, { 116, 116 } }, // below right of the mouse
        { { 400, 100 }, { 240, 116 } }, // near the right edge: to the left
        { { 100, 250 }, { 116, 202 } }, // near the bottom: above
        { { 460, 260 }, { 300, 212 } }, // both
        { { -50, -50 }, { 8, 8 } },     // never closer than 8 to the top or left
        { { 100, 230 }, { 116, 182 } }, // 230 + 32 + 16 crosses 262: above
    };

    for (const auto& c : cases)
    {
        panel.placeNear (c.mouse);
        EXPECT_EQ (panel.getPosition(), c.expected) << c.mouse.toString();
        EXPECT_EQ (panel.getWidth(), 144);
    }

    editor.setTopLeftPosition (40, 20); // the editor's place on the screen
    // placeNear takes a screen point: with the editor at (40, 20), (140, 120) is (100, 100) inside
    // it, so the result matches the first case.
    panel.placeNear ({ 140, 120 });
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (116, 116));

    // Without a parent there are no bounds to fit into, so placeNear leaves the panel where it is.
    HoverInfoPanel orphan;
    orphan.setBounds (5, 5, 100, 30);
    orphan.placeNear ({ 200, 200 });
    EXPECT_EQ (orphan.getPosition(), juce::Point<int> (5, 5)) << "no parent: stays";
}

TEST_F (HoverInfoPanelTest, PaintsTheCardAndTheLines)
{
    // The image is painted at the panel's own size, so the pixel coordinates below are panel
    // coordinates.
    panel.showInfo ("Mm Mm Mm", {});
    const auto& palette = getThemePalette();
    const auto image =
        LookTestImages::paint (panel.getWidth(), panel.getHeight(), [&] (juce::Graphics& g) { panel.paint (g); });

    // The card is the theme background at alpha 250. The corner pixels show the border drawn over
    // it, while a pixel three in from the top right shows the card alone.
    const auto card = palette.hoverInfoBackground.withAlpha ((juce::uint8) 250);
    EXPECT_EQ (image.getPixelAt (0, 0), LookTestImages::layered ({ card, palette.hoverInfoBorder }));
    EXPECT_EQ (image.getPixelAt (panel.getWidth() - 1, panel.getHeight() - 1),
               LookTestImages::layered ({ card, palette.hoverInfoBorder }));
    EXPECT_EQ (image.getPixelAt (panel.getWidth() - 3, 3), LookTestImages::layered ({ card }));

    // Text is the only grey-white inside the outline (the border is accent-tinted).
    const auto inside = image.getClippedImage (image.getBounds().reduced (1));
    // The search runs on the image shrunk by one pixel, so 1 is added back to get panel
    // coordinates. The single line of text must stay inside the 8-pixel padding and end by 24.
    const auto textArea = LookTestImages::boundsWhere (
        inside, [] (juce::Colour c) { return c.getRed() > 0x60 && std::abs (c.getRed() - c.getBlue()) < 8; });
    ASSERT_FALSE (textArea.isEmpty());
    EXPECT_GE (textArea.getX() + 1, 8);
    EXPECT_GE (textArea.getY() + 1, 8);
    EXPECT_LE (textArea.getBottom() + 1, 24);
}

namespace
{
// The editor with three controls: two with tooltips (one holding a child without its own), one without.
struct HoverInfoControllerTest : HoverInfoPanelTest
{
    TipComponent play{ "Play the phrase" };
    TipComponent stop{ "Stop!" };
    juce::Component playIcon;
    juce::Component plain;
    // Held in an optional so it is built only after the controls are placed and can be destroyed
    // early. Declared last, it is also destroyed before the panel and editor it was given.
    std::optional<HoverInfoController> controller;

    HoverInfoControllerTest()
    {
        play.setBounds (10, 10, 100, 40);
        // playIcon is a child of play and has no tooltip of its own.
        playIcon.setBounds (5, 5, 20, 20);
        play.addAndMakeVisible (playIcon);
        stop.setBounds (10, 60, 100, 40);
        plain.setBounds (10, 110, 100, 40);

        for (auto* control : std::initializer_list<juce::Component*>{ &play, &stop, &plain })
            editor.addAndMakeVisible (control);

        controller.emplace (panel, editor);
    }

    // local is in the target's coordinates; the default (20, 10) on play is (30, 20) in the
    // editor.
    void moveOver (juce::Component& target, juce::Point<int> local = { 20, 10 })
    {
        controller->mouseMove (at (target, local));
    }

    // Stands in for the delay elapsing: the timer must be running, and one callback must both
    // decide what to show and stop it.
    void finishDelay()
    {
        ASSERT_TRUE (controller->isTimerRunning());
        controller->timerCallback();
        EXPECT_FALSE (controller->isTimerRunning());
    }
};
}

TEST_F (HoverInfoControllerTest, ShowsTheTooltipOnceTheDelayEnds)
{
    moveOver (play);
    EXPECT_FALSE (panel.isVisible());
    // The mouse move only starts the delay; 250 is its length in milliseconds.
    EXPECT_EQ (controller->getTimerInterval(), 250);

    finishDelay();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getText(), "Play the phrase.");
    // The mouse at (30, 20) plus the 16-pixel offset gives (46, 36).
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (46, 36)) << "mouse at (30, 20) in the editor";
}

TEST_F (HoverInfoControllerTest, TheTooltipOfAParentCountsForItsChildren)
{
    // (2, 2) is over the icon, which has no tooltip, so its parent's text is used.
    moveOver (playIcon, { 2, 2 });
    finishDelay();
    EXPECT_EQ (panel.getText(), "Play the phrase.");
}

TEST_F (HoverInfoControllerTest, MovingWithinAControlMovesTheVisiblePanel)
{
    moveOver (play);
    finishDelay();

    // With the same tooltip, the visible panel just follows the mouse to (70, 40) plus 16, with no
    // new delay.
    moveOver (play, { 60, 30 });
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (controller->isTimerRunning());
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (86, 56));

    moveOver (playIcon, { 1, 1 }); // same tooltip through the parent
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (controller->isTimerRunning());
}

TEST_F (HoverInfoControllerTest, AnotherControlHidesThePanelAndRestartsTheDelay)
{
    moveOver (play);
    finishDelay();

    // A different tooltip hides the panel at once and starts a fresh delay before it reappears.
    moveOver (stop);
    EXPECT_FALSE (panel.isVisible());
    finishDelay();
    EXPECT_EQ (panel.getText(), "Stop!");

    // Moving onto a control without a tooltip still runs the delay, but the delay ends with
    // nothing shown.
    moveOver (plain);
    EXPECT_FALSE (panel.isVisible());
    finishDelay();
    EXPECT_FALSE (panel.isVisible()) << "no tooltip: nothing new";

    // Once the mouse is over a tooltip-less control, further moves there start no timer.
    moveOver (plain, { 30, 30 });
    EXPECT_FALSE (controller->isTimerRunning()) << "still no tooltip: no new delay";
}

TEST_F (HoverInfoControllerTest, ButtonsAndLeavingHideTheHelp)
{
    // Press, drag and exit must each hide the help and cancel the delay.
    const std::function<void (HoverInfoController&, const juce::MouseEvent&)> handlers[] = {
        [] (HoverInfoController& c, const juce::MouseEvent& e) { c.mouseDown (e); },
        [] (HoverInfoController& c, const juce::MouseEvent& e) { c.mouseDrag (e); },
        [] (HoverInfoController& c, const juce::MouseEvent& e) { c.mouseExit (e); },
    };

    for (const auto& handler : handlers)
    {
        moveOver (play);
        finishDelay();

        handler (*controller, at (play, { 20, 10 }));
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (controller->isTimerRunning());

        moveOver (play); // same control, same point: a new delay all the same
        EXPECT_TRUE (controller->isTimerRunning());
        controller->hideInfo();
    }
}

TEST_F (HoverInfoControllerTest, HidingDuringTheDelayShowsNothing)
{
    moveOver (play);
    controller->hideInfo();
    EXPECT_TRUE (controller->isTimerRunning()) << "hiding does not stop the timer";
    // The callback that follows hideInfo must not bring the panel back.
    controller->timerCallback();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (HoverInfoControllerTest, SwitchedOffTheHelpNeverShows)
{
    moveOver (play);
    finishDelay();

    // With enabled false, moves neither show the panel nor start a delay.
    controller->enabled = false;
    moveOver (stop);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (controller->isTimerRunning());

    controller->enabled = true;
    moveOver (stop);
    // enabled is checked again when the delay ends, not only when it starts.
    controller->enabled = false;
    controller->timerCallback();
    EXPECT_FALSE (panel.isVisible()) << "switched off during the delay";
}

TEST_F (HoverInfoControllerTest, GoingAwayHidesThePanel)
{
    moveOver (play);
    finishDelay();
    // Destroying the controller hides the panel it drove.
    controller.reset();
    EXPECT_FALSE (panel.isVisible());
}
