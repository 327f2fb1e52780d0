/*
 * Checks the scale picker panel: a caption over eight chips in two rows of four, how clicks choose
 * a scale, how the chosen chip is highlighted, and the hand cursor over the chips. The fixture
 * stores `startScale` in the processor before it builds the panel. Each callback the panel is
 * given appends a line to `calls`, and that line includes the scale index the processor holds at
 * that moment. Tests can then check both the order of the callbacks and whether the setter had
 * already run when each one fired.
 */
#include "Controls/MivoScalePickerPanel.h"
#include "Controls/ThemePalette.h"
#include "Processor/Mivo1AudioProcessor.h"

#include "ControlsTestAccess.h"
#include "LookTestImages.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using SyntheticMouse::at;
using SyntheticMouse::leftButton;

namespace
{
struct ScalePickerTest : ::testing::Test
{
    // Index 2 is both the stored scale and the panel's starting scale, so any case that leaves the
    // processor at 2 shows nothing was written.
    static constexpr int startScale = 2;

    Mivo1AudioProcessor processor;
    // Holds one entry per callback, in call order. Cases compare the whole array, so a missing,
    // extra or reordered call fails.
    juce::StringArray calls;
    std::unique_ptr<MivoScalePickerPanel> panel;

    void SetUp() override
    {
        processor.getPatchModel().setScaleIndex (startScale);
        panel = makePanel (startScale);
        panel->setSize (400, 80);
    }

    std::unique_ptr<MivoScalePickerPanel> makePanel (int scale)
    {
        auto made = std::make_unique<MivoScalePickerPanel> (
            getScaleChoices(), storeInProcessor(), scale,
            [this] (int chosen)
            {
                // Records the processor's index at the moment of the call. "chosen 6 stored 6"
                // therefore proves the setter ran before this callback.
                calls.add ("chosen " + juce::String (chosen) + " stored " +
                           juce::String (processor.getPatchModel().getScaleIndex()));
            },
            [this] { calls.add ("close"); });
        // Logs the stored index when an edit starts. "edit stored 2" shows that onUserEdit fires
        // on the press, before anything is written.
        made->onUserEdit = [this]
        { calls.add ("edit stored " + juce::String (processor.getPatchModel().getScaleIndex())); };
        return made;
    }

    // The one setter the editor hands the picker.
    std::function<void (int)> storeInProcessor()
    {
        return [this] (int scale) { processor.getPatchModel().setScaleIndex (scale); };
    }

    juce::Point<float> centreOf (int cell) const
    {
        return ControlsTestAccess::getCell (*panel, cell).getCentre().toFloat();
    }

    // Calls mouseDown and mouseUp directly, with no message loop. The press and the release can
    // land on different points to test drags off a chip.
    void click (juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys mods = leftButton)
    {
        panel->mouseDown (at (*panel, down, mods));
        panel->mouseUp (at (*panel, up, mods));
    }

    juce::Image paintPanel()
    {
        return LookTestImages::paint (panel->getWidth(), panel->getHeight(),
                                      [this] (juce::Graphics& g) { panel->paint (g); });
    }
};
}

TEST_F (ScalePickerTest, LaysOutTwoRowsOfFourChipsUnderTheCaption)
{
    // At 400 wide, four columns with three 4-pixel gaps fill exactly 98+4+96+4+96+4+98 = 400. The
    // caption takes rows 0 to 15, the first row of chips sits at y 20 with height 28, and the
    // second at 20+28+4 = 52, ending at 80.
    const int xs[] = { 0, 102, 202, 302 };
    const int widths[] = { 98, 96, 96, 98 };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ControlsTestAccess::getCell (*panel, i),
                   juce::Rectangle<int> (xs[i % 4], i < 4 ? 20 : 52, widths[i % 4], 28))
            << i;

    auto* caption = dynamic_cast<juce::Label*> (panel->getChildComponent (0));
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "Scale");
    EXPECT_EQ (caption->getY(), 0);
    EXPECT_EQ (caption->getHeight(), 16);
    EXPECT_GT (caption->getWidth(), 6);
    EXPECT_EQ (caption->findColour (juce::Label::textColourId), getThemePalette().textSecondary);
    // Both flags start out true, so the check only passes if getInterceptsMouseClicks clears each
    // of them. Clicks on the caption then fall through to the panel.
    bool self = true, children = true;
    caption->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST_F (ScalePickerTest, AShortPanelSqueezesTheRows)
{
    // At 30 high the chips still start at y 20, which leaves 10 pixels. The first row takes all of
    // them and the second row gets a height of 0.
    panel->setSize (400, 30);

    EXPECT_EQ (panel->getChildComponent (0)->getHeight(), 16);
    EXPECT_EQ (ControlsTestAccess::getCell (*panel, 0), juce::Rectangle<int> (0, 20, 98, 10));
    EXPECT_EQ (ControlsTestAccess::getCell (*panel, 5).getHeight(), 0);
    // (110, 29) is inside column 1 (x 102 to 197) on the last pixel row of the squeezed first row.
    // One pixel lower is the zero-height second row, which hits no chip.
    EXPECT_EQ (panel->cellAt ({ 110, 29 }), 1);
    EXPECT_EQ (panel->cellAt ({ 110, 30 }), -1) << "the empty second row takes no clicks";
}

TEST_F (ScalePickerTest, ColumnsTouchTheEdgesAndStandFourPixelsApart)
{
    std::array<juce::Rectangle<int>, 4> columns;

    // A rectangle at x 10 with width 101 ends at 111. Only the outer edges and the 4-pixel gaps
    // are checked here, not how the remaining width is shared out.
    MivoScalePickerPanel::splitIntoFourColumns ({ 10, 5, 101, 7 }, columns);
    EXPECT_EQ (columns[0].getX(), 10);
    EXPECT_EQ (columns[3].getRight(), 111);

    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (columns[static_cast<size_t> (i)].getX() - columns[static_cast<size_t> (i - 1)].getRight(), 4) << i;

    // Six pixels is less than the 12 the three gaps need. The only requirement is that no column
    // ends up with a negative width.
    MivoScalePickerPanel::splitIntoFourColumns ({ 0, 0, 6, 7 }, columns);
    for (const auto& column : columns)
        EXPECT_GE (column.getWidth(), 0);
}

TEST_F (ScalePickerTest, AClickStoresTheScaleBeforeTellingTheEditorThenCloses)
{
    // Chip 6 is the third chip of the second row.
    click (centreOf (6), centreOf (6));

    // The edit is logged on the press while 2 is still stored. Then the setter stores 6, the
    // chosen callback sees 6, and close comes last.
    EXPECT_EQ (calls, juce::StringArray ({ "edit stored 2", "chosen 6 stored 6", "close" }));
    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 6);
    EXPECT_EQ (ControlsTestAccess::getSelectedScale (*panel), 6);
}

TEST_F (ScalePickerTest, OnlyACompletedLeftClickOnAChipActs)
{
    struct Case
    {
        const char* what;
        juce::Point<float> down, up;
        juce::ModifierKeys mods;
        juce::StringArray expected;
    };

    // (100, 30) falls in the gap between columns 0 and 1 (x 98 to 101), so no chip is pressed. In
    // every case the stored scale must stay 2. Clicking the current chip closes the panel without
    // the chosen callback, and a release away from the pressed chip keeps the panel open.
    const Case cases[] = {
        { "current chip", centreOf (startScale), centreOf (startScale), leftButton, { "edit stored 2", "close" } },
        { "released on another chip", centreOf (0), centreOf (1), leftButton, { "edit stored 2" } },
        { "released off the chips", centreOf (0), { 200.0f, 8.0f }, leftButton, { "edit stored 2" } },
        { "pressed in the gap", { 100.0f, 30.0f }, { 100.0f, 30.0f }, leftButton, {} },
        { "right button", centreOf (0), centreOf (0), SyntheticMouse::rightButton, {} },
    };

    for (const auto& c : cases)
    {
        // Cleared before each case, because `calls` and the processor are shared across the loop.
        // No case writes, so the processor still holds startScale at the start of each one.
        calls.clear();
        click (c.down, c.up, c.mods);
        EXPECT_EQ (calls, c.expected) << c.what;
        EXPECT_EQ (processor.getPatchModel().getScaleIndex(), startScale) << c.what;
    }
}

TEST_F (ScalePickerTest, UnsetCallbacksAreSkipped)
{
    // Both the chosen and close callbacks are null, and onUserEdit is never set. The click at
    // (150, 30) lands on chip 1, so storing 1 shows the setter still runs with every optional
    // callback missing.
    MivoScalePickerPanel bare (getScaleChoices(), storeInProcessor(), 0, nullptr, nullptr);
    bare.setSize (400, 80);
    bare.mouseDown (at (bare, { 150.0f, 30.0f }, leftButton));
    bare.mouseUp (at (bare, { 150.0f, 30.0f }, leftButton));

    EXPECT_EQ (processor.getPatchModel().getScaleIndex(), 1);
}

TEST_F (ScalePickerTest, HighlightsTheSelectedChipAndClampsTheStartingScale)
{
    // A chip counts as selected when its top-left pixel is exactly the accent colour.
    const auto isSelectedChip = [] (const juce::Image& image, juce::Rectangle<int> cell)
    { return image.getPixelAt (cell.getX(), cell.getY()) == ThemeColours::accent; };

    auto image = paintPanel();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (isSelectedChip (image, ControlsTestAccess::getCell (*panel, i)), i == startScale) << i;

    click (centreOf (4), centreOf (4));
    image = paintPanel();
    EXPECT_TRUE (isSelectedChip (image, ControlsTestAccess::getCell (*panel, 4)));
    EXPECT_FALSE (isSelectedChip (image, ControlsTestAccess::getCell (*panel, startScale)));
    // An unselected chip's corner pixel is the outline colour.
    EXPECT_EQ (image.getPixelAt (ControlsTestAccess::getCell (*panel, 0).getX(),
                                 ControlsTestAccess::getCell (*panel, 0).getY()),
               ThemeColours::outline);

    // Scales outside the eight chips are clamped: 12 becomes 7, the last chip, and -3 becomes 0.
    for (const auto& [given, clamped] : { std::pair{ 12, 7 }, { -3, 0 } })
        EXPECT_EQ (ControlsTestAccess::getSelectedScale (*makePanel (given)), clamped);
}

TEST_F (ScalePickerTest, ShowsThePointingHandOverChipsOnly)
{
    panel->mouseMove (at (*panel, centreOf (3)));
    EXPECT_TRUE (panel->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    panel->mouseMove (at (*panel, { 5.0f, 5.0f }));
    EXPECT_TRUE (panel->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    panel->mouseMove (at (*panel, centreOf (3)));
    // The exit event at x 500 must reset the cursor even though the last move left it over chip 3.
    panel->mouseExit (at (*panel, { 500.0f, 5.0f }));
    EXPECT_TRUE (panel->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
