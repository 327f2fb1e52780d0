/*
 * Lays out and runs the scale picker: a caption label above two rows of four chips, whose
 * rectangles resized stores in cells, indices 0 to 3 on top and 4 to 7 below. paint draws each
 * chip with its name and lights selectedScale. A left press remembers the chip in pressedCell and
 * fires onUserEdit. The release counts only on that same chip: a changed scale is stored, reported
 * and repainted, and onClose runs even when the scale stayed the same.
 */
#include "Controls/MivoScalePickerPanel.h"

#include "Controls/CustomLookAndFeel.h"
#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

namespace
{
constexpr int captionHeight = 16;
constexpr int rowGap = 4;
constexpr int rowHeight = 28;
}

MivoScalePickerPanel::MivoScalePickerPanel (juce::StringArray scaleNamesToShow,
                                            std::function<void (int)> storeScaleToUse, int scaleIndex,
                                            std::function<void (int)> onScaleChosenToUse,
                                            std::function<void()> onCloseToUse)
    : scaleNames (std::move (scaleNamesToShow))
    , storeScale (std::move (storeScaleToUse))
    , selectedScale (juce::jlimit (0, numCells - 1, scaleIndex))
    , onScaleChosen (std::move (onScaleChosenToUse))
    , onClose (std::move (onCloseToUse))
{
    titleLabel.setText ("Scale", juce::dontSendNotification);
    titleLabel.setFont (getMonoFont (12.0f, false));
    titleLabel.setColour (juce::Label::textColourId, getThemePalette().textSecondary);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);
}

// Boundaries come from quarters of the width rounded separately, so the rounding error never
// builds up. Each inner edge gives up 2 pixels. For width 200 this gives chips at x 0, 52, 102 and
// 152 with widths 48, 46, 46 and 48, so the outer chips come out 2 pixels wider.
void MivoScalePickerPanel::splitIntoFourColumns (juce::Rectangle<int> area,
                                                 std::array<juce::Rectangle<int>, 4>& columns)
{
    const auto w = static_cast<float> (area.getWidth());

    for (int i = 0; i < 4; ++i)
    {
        const auto left = area.getX() + juce::roundToInt (static_cast<float> (i) * w * 0.25f);
        const auto right = area.getX() + juce::roundToInt (static_cast<float> (i + 1) * w * 0.25f);
        const auto insetLeft = i > 0 ? 2 : 0;
        const auto insetRight = i < 3 ? 2 : 0;
        // Both clamps keep a very narrow area from giving a negative width.
        const auto width = juce::jmax (juce::jmax (right - left - insetLeft, 0) - insetRight, 0);
        columns[static_cast<size_t> (i)] = { left + insetLeft, area.getY(), width, area.getHeight() };
    }
}

void MivoScalePickerPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Each step below is clamped to the height left, so a short panel gets zero-height rows rather
    // than rows past its bottom. For example, height 40 gives a caption of 16, the first row at y
    // 20 with height 20, and the second row at y 40 with height 0.
    const auto caption = juce::jmin (h, captionHeight);
    const auto textWidth = juce::roundToInt (getSingleLineTextBounds (titleLabel.getFont(), "Scale").getWidth());
    // Sized to the measured caption text plus 6 pixels of slack, and never narrower than 1.
    titleLabel.setBounds (0, 0, juce::jmax (textWidth + 6, 1), caption);

    std::array<juce::Rectangle<int>, 4> row;

    const auto y1 = caption + juce::jmin (h - caption, rowGap);
    const auto r1 = juce::jmin (h - y1, rowHeight);
    splitIntoFourColumns ({ 0, y1, w, r1 }, row);
    std::copy (row.begin(), row.end(), cells.begin());

    const auto y2 = y1 + r1 + juce::jmin (h - y1 - r1, rowGap);
    const auto r2 = juce::jmin (h - y2, rowHeight);
    splitIntoFourColumns ({ 0, y2, w, r2 }, row);
    std::copy (row.begin(), row.end(), cells.begin() + 4);
}

int MivoScalePickerPanel::cellAt (juce::Point<int> position) const
{
    for (int i = 0; i < numCells; ++i)
        if (cells[static_cast<size_t> (i)].contains (position))
            return i;

    return -1;
}

void MivoScalePickerPanel::paint (juce::Graphics& g)
{
    const auto font = getMonoFont (11.0f, true);

    for (int i = 0; i < numCells; ++i)
        drawChip (g, cells[static_cast<size_t> (i)], scaleNames[i], i == selectedScale, font, 1.0f);
}

void MivoScalePickerPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (cellAt (e.getPosition()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                  : juce::MouseCursor::NormalCursor);
}

void MivoScalePickerPanel::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MivoScalePickerPanel::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first so a right press cannot leave an older chip armed for mouseUp.
    pressedCell = -1;

    if (! e.mods.isLeftButtonDown())
        return;

    pressedCell = cellAt (e.getPosition());

    if (pressedCell >= 0 && onUserEdit)
        onUserEdit();
}

void MivoScalePickerPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto index = pressedCell;
    pressedCell = -1;

    // A release away from the pressed chip cancels the click.
    if (index < 0 || ! cells[static_cast<size_t> (index)].contains (e.getPosition()))
        return;

    const auto chosen = juce::jmin (index, numCells - 1);

    if (chosen != selectedScale)
    {
        selectedScale = chosen;
        // Stored before the callback, so the editor's refresh already sees the new scale.
        storeScale (chosen);

        if (onScaleChosen)
            onScaleChosen (chosen);

        repaint();
    }

    // Closing destroys this panel, so it is the last thing done.
    if (onClose)
        onClose();
}
