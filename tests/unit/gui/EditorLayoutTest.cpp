/*
 * Checks computeEditorLayout, which splits editor bounds into a header, a preset row, a square pad
 * grid, a pad-action column and a right panel, and drawPanelBox, which fills and outlines a
 * rectangle. The full-size case compares against the named "areas" section of
 * EditorLayoutExpectation instead of literal numbers. The edge cases pin down empty, too-narrow
 * and too-low bounds. The painting case checks pixels inside the box, on its edge and outside it.
 */
#include "Editor/EditorLayout.h"
#include "Controls/ThemePalette.h"

#include "EditorLayoutExpectation.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Compares all five areas with EXPECT_EQ, so every wrong area is reported instead of only the
// first.
void expectLayout (const EditorLayout& layout, Rect header, Rect presetRow, Rect grid, Rect column, Rect right)
{
    EXPECT_EQ (layout.headerArea, header);
    EXPECT_EQ (layout.presetRowArea, presetRow);
    EXPECT_EQ (layout.gridArea, grid);
    EXPECT_EQ (layout.padActionColumn, column);
    EXPECT_EQ (layout.rightPanel, right);
}
}

TEST (EditorLayout, FullSizeGivesTheFiveAreas)
{
    auto areas = EditorLayoutExpectation::section ("areas");
    // A renamed or dropped entry fails here, before the five lookups below compare against it.
    ASSERT_EQ (areas.size(), 5u);
    expectLayout (computeEditorLayout (EditorLayoutExpectation::editorBounds()), areas["header"], areas["presetRow"],
                  areas["grid"], areas["padActions"], areas["rightPanel"]);
}

TEST (EditorLayout, EmptyBoundsGiveEmptyAreas)
{
    // Zero width, zero height and negative width all count as empty, and every area must then be a
    // default rectangle whatever the origin, here (5, 5).
    for (const auto bounds : { Rect (0, 0, 0, 270), Rect (0, 0, 480, 0), Rect (5, 5, -3, 40) })
        expectLayout (computeEditorLayout (bounds), {}, {}, {}, {}, {});
}

TEST (EditorLayout, BoundsTooSmallForTheMarginsAreUsedUnreduced)
{
    // 32 wide: no room for the margins, so the header takes the whole width and nothing is left beside it.
    const auto narrow = computeEditorLayout ({ 10, 20, 32, 270 });
    EXPECT_EQ (narrow.headerArea, Rect (10, 20, 32, 36));
    // The preset row starts at the header's right edge, 10 + 32 = 42, with nothing left for its
    // width.
    EXPECT_EQ (narrow.presetRowArea, Rect (42, 20, 0, 36));
    // The body starts below the 36 px header plus 16 px, at 20 + 36 + 16 = 72. It keeps the rest
    // of the height, 270 - 52 = 218, but no width.
    EXPECT_EQ (narrow.gridArea, Rect (10, 72, 0, 218));
    EXPECT_TRUE (narrow.rightPanel.isEmpty());

    // 20 high: the top row takes all of it and there is no body.
    const auto low = computeEditorLayout ({ 0, 0, 480, 20 });
    // The header keeps 184 px and the preset row starts 16 px further on, at 200. The row takes
    // the remaining 280 of 480, and both rows are only 20 high.
    EXPECT_EQ (low.headerArea, Rect (0, 0, 184, 20));
    EXPECT_EQ (low.presetRowArea, Rect (200, 0, 280, 20));
    EXPECT_TRUE (low.gridArea.isEmpty() && low.padActionColumn.isEmpty() && low.rightPanel.isEmpty());
}

TEST (EditorLayout, BodyAppearsOnlyAboveSixteenPixelsBelowTheTopRow)
{
    struct Case
    {
        int height;
        int bodyHeight;
    };

    // At 84 px the body is still empty, at 85 it gets 1 px and at 100 it gets 16, so the body
    // height is the bounds height minus 84 once that is positive.
    for (const auto c : { Case{ 33, 0 }, Case{ 84, 0 }, Case{ 85, 1 }, Case{ 100, 16 } })
    {
        const auto layout = computeEditorLayout ({ 0, 0, 480, c.height });
        // Above 32 px the header is min(36, height - 32): 33 gives 1 and 100 gives 36. Lower
        // heights leave it unreduced.
        EXPECT_EQ (layout.headerArea.getHeight(), juce::jmin (36, c.height > 32 ? c.height - 32 : c.height));
        EXPECT_EQ (layout.gridArea.getHeight(), c.bodyHeight) << c.height;
        EXPECT_EQ (layout.rightPanel.getHeight(), c.bodyHeight) << c.height;
        // The grid is square: as wide as the body is high, here less than the header's width.
        EXPECT_EQ (layout.gridArea.getWidth(), c.bodyHeight) << c.height;
    }
}

// Paints one non-empty box and one zero-width box at x 30 into the same 40 by 30 image.
TEST (EditorLayout, PanelBoxFillsAndOutlinesOnlyANonEmptyArea)
{
    const auto image = LookTestImages::paint (40, 30,
                                              [] (juce::Graphics& g)
                                              {
                                                  drawPanelBox (g, { 5, 5, 20, 10 });
                                                  drawPanelBox (g, { 30, 20, 0, 8 });
                                              });

    const auto fill = LookTestImages::layered ({ juce::Colour (0x38141414) });
    // Edge pixels are the fill with the theme border laid over it.
    const auto edge = LookTestImages::layered ({ juce::Colour (0x38141414), getThemePalette().border });

    EXPECT_EQ (image.getPixelAt (15, 10), fill);
    // The corners and a top-edge point of the box: 20 wide from x 5 ends at pixel 24, and 10 high
    // from y 5 ends at pixel 14.
    for (const auto p : { juce::Point<int> (5, 5), { 24, 5 }, { 5, 14 }, { 24, 14 }, { 15, 5 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), edge) << p.toString();

    // The pixels just outside the box at (4, 4) and (25, 10) stay fully transparent.
    EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), 0u);
    EXPECT_EQ (image.getPixelAt (25, 10).getARGB(), 0u);
    // The union equals the first box only if nothing was lit outside it, which also covers the
    // zero-width box at x 30.
    EXPECT_TRUE (LookTestImages::litBounds (image).getUnion ({ 5, 5, 20, 10 }) == Rect (5, 5, 20, 10))
        << "the empty box draws nothing";
}
