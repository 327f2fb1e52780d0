/*
 * Tests the bar that heads the editor's right panel. It covers how the bar's width splits into a
 * title area and a side area for each mode, that the bar lets every click through, and what it
 * paints. The layout is read through test-access helpers after setSize. Painting goes into an
 * offscreen image, and pixels brighter than half are taken as the title text.
 */
#include "Controls/DualColumnPanelHeader.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

#include "ControlsTestAccess.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>

using LookTestImages::litBounds;
using LookTestImages::paint;

namespace
{
// Paints only the header's own paint, at its own size, into an image, with no children drawn.
juce::Image paintHeader (DualColumnPanelHeader& header)
{
    return paint (header.getWidth(), header.getHeight(), [&] (juce::Graphics& g) { header.paint (g); });
}
}

TEST (DualColumnPanelHeaderTest, KeepsRoomOnTheRightForTheEditorsButtons)
{
    // Only a range is asserted, not an exact width. The mode 0 and mode 5 rows below are written
    // in terms of this width, so they still hold if it changes within the range.
    const auto browserButton = DualColumnPanelHeader::getBrowserTitleWidth();
    ASSERT_GT (browserButton, 19);
    ASSERT_LT (browserButton, 116);

    struct Case
    {
        int width, mode;
        juce::Rectangle<int> title, side;
    };

    // Mode 1 reserves a 116-pixel side area; modes 0 and 5 reserve the browser button's width
    // instead. With an 8-pixel margin on each side, width 200 in mode 1 gives a title of 200 - 16
    // - 116 = 68 at x 8 and puts the side area at x 76. When space runs short the title shrinks to
    // 0 first, and then the side area takes what is left: 100 - 16 = 84, and 17 - 16 = 1. Widths
    // of 16 or less leave both areas empty at x 8.
    const Case cases[] = {
        { 200, 1, { 8, 0, 68, 24 }, { 76, 0, 116, 24 } },
        { 132, 1, { 8, 0, 0, 24 }, { 8, 0, 116, 24 } },
        { 100, 1, { 8, 0, 0, 24 }, { 8, 0, 84, 24 } },
        { 200, 0, { 8, 0, 184 - browserButton, 24 }, { 192 - browserButton, 0, browserButton, 24 } },
        { 200, 5, { 8, 0, 184 - browserButton, 24 }, { 192 - browserButton, 0, browserButton, 24 } },
        { 17, 0, { 8, 0, 0, 24 }, { 8, 0, 1, 24 } },
        { 16, 1, { 8, 0, 0, 24 }, { 8, 0, 0, 24 } },
        { 0, 0, { 8, 0, 0, 24 }, { 8, 0, 0, 24 } },
    };

    for (const auto& c : cases)
    {
        DualColumnPanelHeader header;
        header.mode = c.mode;
        header.setSize (c.width, 24);
        EXPECT_EQ (ControlsTestAccess::getTitleBounds (header), c.title) << c.width << " mode " << c.mode;
        EXPECT_EQ (ControlsTestAccess::getSideBounds (header), c.side) << c.width << " mode " << c.mode;
    }
}

TEST (DualColumnPanelHeaderTest, NeverTakesMouseClicks)
{
    DualColumnPanelHeader header;
    bool self = true, children = true;
    // Both flags start true, so the checks see them actually cleared.
    header.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (DualColumnPanelHeaderTest, PaintsTheBarItsBottomLineAndTheTitleOnlyInTheTitleArea)
{
    DualColumnPanelHeader header;
    header.mode = 1;
    header.setSize (200, 24);
    const auto image = paintHeader (header);

    // A pixel near the top right lies in the side area and shows only the bar fill over
    // transparency. The bottom row carries the theme's border colour.
    EXPECT_EQ (image.getPixelAt (199, 2), LookTestImages::layered ({ juce::Colour (0x38141414) }));
    EXPECT_EQ (image.getPixelAt (100, 23), getThemePalette().border);

    // The box of all bright pixels must lie inside the title area and be more than 30 pixels wide.
    // The most opaque of those pixels must be the primary text colour.
    const auto titlePixels =
        LookTestImages::boundsWhere (image, [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
    EXPECT_TRUE (ControlsTestAccess::getTitleBounds (header).contains (titlePixels)) << titlePixels.toString();
    EXPECT_GT (titlePixels.getWidth(), 30);
    EXPECT_EQ (LookTestImages::mostOpaquePixel (image, titlePixels), getThemePalette().textPrimary);
}

TEST (DualColumnPanelHeaderTest, TheTitleFollowsTheModeAndShortensToFit)
{
    // Returns the width of the bright title pixels for a header of the given mode and width.
    const auto titleWidth = [] (int mode, int width)
    {
        DualColumnPanelHeader header;
        header.mode = mode;
        header.setSize (width, 24);
        const auto image = paintHeader (header);
        return LookTestImages::boundsWhere (image, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }).getWidth();
    };

    const auto generation = titleWidth (0, 400);
    EXPECT_GT (generation, titleWidth (1, 400)) << "\"Generation\" is longer than \"Browser\"";

    // Leaves room for both margins, the side area and half of the full mode 0 title. The title
    // then has to be cut short, and its drawn width is at most that half but still above zero.
    const auto narrow = 16 + DualColumnPanelHeader::getBrowserTitleWidth() + generation / 2;
    EXPECT_LE (titleWidth (0, narrow), generation / 2) << "shortened with an ellipsis";
    EXPECT_GT (titleWidth (0, narrow), 0);
}
