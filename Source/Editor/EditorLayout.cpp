/*
 * Splits the editor's bounds into the header, preset row, grid, pad-action column and right panel,
 * and draws the boxes behind them. Every width and height is clamped to what is left, so small
 * bounds give empty areas instead of negative ones.
 */
#include "Editor/EditorLayout.h"

#include "Controls/ThemePalette.h"

namespace
{
constexpr int margin = 16;
constexpr int topRowHeight = 36;
constexpr int headerWidth = 184;
constexpr int gap = 16;
constexpr int padActionWidth = 20;
constexpr int gridSideReserve = 52;
}

EditorLayout computeEditorLayout (juce::Rectangle<int> bounds)
{
    EditorLayout layout;

    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return layout;

    auto area = bounds.reduced (margin);

    // Bounds no wider or no taller than both margins together drop the margin entirely.
    if (bounds.getWidth() - 2 * margin <= 0 || bounds.getHeight() - 2 * margin <= 0)
        area = bounds;

    const auto topH = juce::jmin (topRowHeight, area.getHeight());
    layout.headerArea = { area.getX(), area.getY(), juce::jmin (headerWidth, area.getWidth()), topH };

    const auto rest = area.getWidth() - layout.headerArea.getWidth();
    const auto rowGap = juce::jmin (gap, rest);
    layout.presetRowArea = { area.getX() + layout.headerArea.getWidth() + rowGap, area.getY(), rest - rowGap, topH };

    juce::Rectangle<int> body;

    // With no room below the top row beyond the gap, the body stays empty, and so do the grid, the
    // column and the panel.
    if (area.getHeight() - topH > gap)
        body = { area.getX(), area.getY() + topH + gap, area.getWidth(), area.getHeight() - topH - gap };

    // The grid's side is half of what is left after a 52 px reserve, capped by the header width
    // and the body height. At the fixed size that is min (198, 184, 186) = 184.
    auto side = juce::jmax (0, body.getWidth() - gridSideReserve) / 2;
    side = juce::jlimit (0, body.getWidth(), juce::jmin (side, layout.headerArea.getWidth(), body.getHeight()));
    layout.gridArea = { body.getX(), body.getY(), side, body.getHeight() };

    // At the fixed size 448 - 184 = 264 remains; two 16 px gaps and the 20 px column leave 212 px
    // for the right panel.
    auto w = body.getWidth() - side;
    const auto gap1 = juce::jmin (gap, w);
    w -= gap1;
    const auto columnWidth = juce::jmin (padActionWidth, w);
    layout.padActionColumn = { body.getX() + side + gap1, body.getY(), columnWidth, body.getHeight() };
    w -= columnWidth;
    const auto gap2 = juce::jmin (gap, w);
    w -= gap2;
    layout.rightPanel = { layout.padActionColumn.getX() + columnWidth + gap2, body.getY(), w, body.getHeight() };

    return layout;
}

void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    // An empty area draws nothing, neither fill nor outline.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    g.setColour (ControlColours::panelFill);
    g.fillRect (area);
    g.setColour (getThemePalette().border);
    g.drawRect (area.toFloat(), 1.0f);
}
