/*
 * Paints the right column's title bar and splits its width into a title area and a side area kept
 * for buttons laid over it. The split depends on mode, and resized recomputes it; setMode calls
 * resized when the mode actually changes.
 */
#include "Controls/DualColumnPanelHeader.h"

#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

#include <cmath>

namespace
{
constexpr int browserSideWidth = 116;
}

DualColumnPanelHeader::DualColumnPanelHeader()
{
    // Neither the bar nor its children take clicks, so they reach the buttons placed over it.
    setInterceptsMouseClicks (false, false);
}

int DualColumnPanelHeader::getBrowserTitleWidth()
{
    const auto textWidth = getSingleLineTextBounds (getMonoFont (10.0f, false), "Browser").getWidth();
    // The measured text width is rounded up, so the kept room never falls short of the glyphs.
    return static_cast<int> (std::ceil (textWidth)) + 9 + 10;
}

void DualColumnPanelHeader::setMode (int newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    resized();
    repaint();
}

void DualColumnPanelHeader::resized()
{
    const auto h = juce::jmax (getHeight(), 0);
    // Leaves an 8-pixel margin on each side; a bar narrower than 17 pixels has no inner width at
    // all.
    const auto inner = getWidth() >= 17 ? getWidth() - 16 : 0;
    const auto side = mode == browserMode ? browserSideWidth : getBrowserTitleWidth();
    // Example: width 200 in browser mode gives inner 184 and side 116, so the title spans x 8 to
    // 76 and the side spans 76 to 192. When inner is narrower than side, the side takes all of it
    // and the title gets none.
    const auto c = juce::jmin (inner, side);

    titleBounds = { 8, 0, inner - c, h };
    sideBounds = { 8 + inner - c, 0, c, h };
}

void DualColumnPanelHeader::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();

    g.fillAll (ControlColours::panelFill);

    g.setColour (palette.border);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (palette.textPrimary);
    g.setFont (getMonoFont (12.0f, true));
    g.drawText (mode == browserMode ? "Browser" : "Generation", titleBounds, juce::Justification::centredLeft, true);
}
