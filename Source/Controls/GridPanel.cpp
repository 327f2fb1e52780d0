/*
 * Handles the grid's geometry, mouse editing, hover feedback and accessibility. resized derives
 * the pad size, gap and step from the shorter side, and getPadBounds and padIndexAt map between
 * pad indices (row * 7 + column) and panel positions, flipping rows by the grid direction. A
 * left-button press picks the value opposite to the pressed pad's state, and a drag writes that
 * value along the line of pads the mouse crosses. Every edit goes through setPad, which drops the
 * root, out-of-range and locked pads. The hover state drives the tooltip, cursor and repaint, and
 * visibility starts and stops the timer.
 */
#include "Controls/GridPanel.h"
#include "Controls/IconSet.h"
#include "Controls/ThemePalette.h"

#include <bitset>

namespace
{
constexpr int numPads = PadMasks::gridSize * PadMasks::gridSize;

// Guards padBit, since shifting by a negative count or past the mask's width is undefined;
// isInScale checks this before it shifts.
bool isPadIndex (int pad) noexcept
{
    return pad >= 0 && pad < numPads;
}

PadMask padBit (int pad) noexcept
{
    return PadMask (1) << pad;
}

// Tells assistive technology how many pads of the active map are lit.
class GridAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    GridAccessibilityHandler (juce::Component& panel, std::function<int()> countActivePadsToUse)
        : juce::AccessibilityHandler (panel, juce::AccessibilityRole::group)
        , countActivePads (std::move (countActivePadsToUse))
    {
    }

    // The count is read afresh on each request, so it follows edits.
    juce::String getHelp() const override
    {
        return juce::String (countActivePads()) + " of " + juce::String (numPads) + " pads active.";
    }

private:
    std::function<int()> countActivePads;
};
}

GridPanel::GridPanel (ProcessorParts processorParts)
    : processor (processorParts)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Clicks on the grid leave keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Pitch grid");
    setDescription ("Seven by seven pad grid. Click or drag to turn a note on or off.");
    loadLockIcon();
    startTimer (timerIntervalMs);
}

GridPanel::~GridPanel() = default;

void GridPanel::loadLockIcon()
{
    lockIcon = getIconDrawable ("lock", ControlColours::lockIcon);
}

PadMask GridPanel::getActiveMask() const noexcept
{
    return processor.patchModel.getActiveGridMask();
}

bool GridPanel::isInScale (int pad) const noexcept
{
    return isPadIndex (pad) && (inScaleMask & padBit (pad)) != 0;
}

int GridPanel::countActivePads() const
{
    // Bits outside allPads are masked off, so only grid pads are counted.
    return (int) std::bitset<64> (getActiveMask() & PadMasks::allPads).count();
}

//==============================================================================
void GridPanel::resized()
{
    // Seven pads plus six gaps of 0.2 pad make 8.2 pads, so the grid fills the shorter side
    // exactly. For 300 x 200, s = 200 / 8.2 ≈ 24.4, gap ≈ 4.9, step ≈ 29.3 and corner ≈ 2.4. Below
    // 20 px the side is taken as 20.
    const auto s = juce::jmax ((float) juce::jmin (getWidth(), getHeight()), 20.0f) / 8.2f;
    padSize = s;
    padGap = 0.2f * s;
    padStep = s + 0.2f * s;
    cornerSize = juce::jmax (0.1f * s, 2.0f);
    repaint();
}

juce::Rectangle<float> GridPanel::getGridBounds() const
{
    const auto side = 6.0f * padGap + 7.0f * padSize;
    return { ((float) getWidth() - side) * 0.5f, ((float) getHeight() - side) * 0.5f, side, side };
}

juce::Rectangle<float> GridPanel::getPadBounds (int pad) const
{
    // Out-of-range indices are clamped to an edge pad rather than rejected.
    const auto row = juce::jlimit (0, 6, pad / 7);
    const auto column = juce::jlimit (0, 6, pad % 7);
    // Rows run downwards when the direction is below root and upwards otherwise, so pad 0 sits
    // top-left or bottom-left. Pad 10 (row 1, column 3) shows on display row 1 below and on
    // display row 5 above.
    const auto displayRow = isBelow() ? row : 6 - row;
    const auto origin = getGridBounds().getPosition();

    return { origin.x + (float) column * padStep, origin.y + (float) displayRow * padStep, padSize, padSize };
}

juce::Point<float> GridPanel::getPadCentre (int pad) const
{
    return getPadBounds (pad).getCentre();
}

int GridPanel::padIndexAt (juce::Point<float> position) const
{
    const auto below = isBelow();
    const auto origin = getGridBounds().getPosition();
    const auto extent = juce::jmax (padSize + 4.0f, 0.0f);

    // Boxes grow by 2 px on every side; where they overlap the lower index wins.
    for (int row = 0; row < 7; ++row)
    {
        const auto top = origin.y + (float) (below ? row : 6 - row) * padStep - 2.0f;

        for (int column = 0; column < 7; ++column)
        {
            const auto left = origin.x + (float) column * padStep - 2.0f;

            if (left <= position.x && position.x < left + extent && top <= position.y && position.y < top + extent)
                return row * 7 + column;
        }
    }

    return -1;
}

//==============================================================================
void GridPanel::setPad (int pad, bool on)
{
    if (pad > 0 && pad <= PadMasks::highestOffset && isInScale (pad))
        processor.setPadEnabled (pad / PadMasks::gridSize, pad % PadMasks::gridSize, on);
}

void GridPanel::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    const auto pad = padIndexAt (event.position);

    if (! isInScale (pad))
        return;

    // The root can't be toggled: the press only shows its tooltip and starts no stroke.
    if (pad == 0)
    {
        setTooltip ("Root note. Always on.");
        return;
    }

    if (onUserEdit)
        onUserEdit();

    stroking = true;
    strokeLastPad = pad;
    // The stroke writes the opposite of the pressed pad's state to every pad it crosses, so one
    // drag only turns pads on or only turns them off.
    strokeValue = ! processor.patchModel.isPadEnabled (pad / 7, pad % 7);
    setPad (pad, strokeValue);
    repaint();
}

void GridPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (! stroking || ! event.mods.isLeftButtonDown())
        return;

    const auto target = padIndexAt (event.position);

    // A miss keeps the last pad, so the next hit draws its line from there.
    if (target < 0 || target == strokeLastPad)
        return;

    // Fill the straight line of pads from the last one reached, so fast strokes leave no holes.
    const auto from = strokeLastPad;
    const auto dRow = target / 7 - from / 7;
    const auto dColumn = target % 7 - from % 7;
    // One pad per step, as many steps as the larger of the row and column distances. From pad 8
    // (1, 1) to pad 25 (3, 4), steps = 3 give pads 16, 17 and 25. setPad skips root, locked and
    // out-of-range pads on the way.
    const auto steps = juce::jmax (std::abs (dRow), std::abs (dColumn));

    for (int i = 1; i <= steps; ++i)
    {
        const auto row = from / 7 + juce::roundToInt ((float) (dRow * i) / (float) steps);
        const auto column = from % 7 + juce::roundToInt ((float) (dColumn * i) / (float) steps);
        setPad (row * 7 + column, strokeValue);
    }

    strokeLastPad = target;
    repaint();
}

void GridPanel::mouseUp (const juce::MouseEvent&)
{
    stroking = false;
    strokeLastPad = -1;
}

void GridPanel::mouseMove (const juce::MouseEvent& event)
{
    const auto pad = padIndexAt (event.position);

    if (pad != hoveredPad)
        setHoveredPad (pad);
}

void GridPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoveredPad != -1)
        setHoveredPad (-1);
}

void GridPanel::setHoveredPad (int pad)
{
    hoveredPad = pad;

    // Only a non-root pad in scale counts as editable, and only such a pad gets the pointing
    // cursor; -1 fails the pad > 0 test.
    const auto editable = pad > 0 && isInScale (pad);

    if (pad == 0)
        setTooltip ("Root note. Always on.");
    else if (pad < 0)
        setTooltip ({});
    else
        setTooltip (editable ? "Turn this note on or off." : "Outside the current scale.");

    setMouseCursor (editable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void GridPanel::visibilityChanged()
{
    // While hidden, the panel neither animates nor fires onPlaybackTick.
    if (isVisible())
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

std::unique_ptr<juce::AccessibilityHandler> GridPanel::createAccessibilityHandler()
{
    // The handler calls back into this panel for each help request.
    return std::make_unique<GridAccessibilityHandler> (*this, [this] { return countActivePads(); });
}
