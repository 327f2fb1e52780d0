/*
 * Places the editor's children inside the fixed content area and paints the panel boxes behind
 * them. resized() asks computeEditorLayout for the five areas, then passes each area to its own
 * layout step: the preset row, the pad-action column and the right panel. The right panel places
 * its header buttons and then either the preset browser or the two parameter columns. paint()
 * computes the same layout again, so the boxes it draws sit exactly under the controls. Every cut
 * is clamped to the space left, so an area that is too small gives empty bounds, never negative
 * sizes.
 */
#include "Editor/EditorComponent.h"

#include "Controls/ThemePalette.h"
#include "Editor/EditorLayout.h"

namespace
{
// Takes a width (clamped to what is left) from the left or the right of a row.
struct RowCutter
{
    // The space not yet handed out; each cut shrinks it from one side.
    juce::Rectangle<int> row;

    // Asking for more than is left takes all of it: fromLeft (20) on a 12 px row returns 12 px and
    // leaves the row 0 wide.
    juce::Rectangle<int> fromLeft (int width) { return row.removeFromLeft (juce::jmin (width, row.getWidth())); }
    juce::Rectangle<int> fromRight (int width) { return row.removeFromRight (juce::jmin (width, row.getWidth())); }
};

// Stacks controls down a column, each min(rowH, height left) high with a gap of up to 4 px after it.
void stackColumn (juce::Rectangle<int> column, int rowH, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
    {
        // Once the column is used up, the remaining controls are not given new bounds and keep
        // whatever they had.
        if (column.getHeight() <= 0)
            break;

        // The last control that still fits may get less than rowH when the column runs short.
        control->setBounds (column.removeFromTop (juce::jmin (rowH, column.getHeight())));

        if (column.getHeight() > 0)
            column.removeFromTop (juce::jmin (4, column.getHeight()));
    }
}

// Moves the origin by the full inset but never lets the size go negative: a 10 px wide rectangle
// reduced by 8 starts 8 px in and is 0 wide, not -6.
juce::Rectangle<int> reducedNotBelowZero (juce::Rectangle<int> r, int by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (0, r.getWidth() - 2 * by),
             juce::jmax (0, r.getHeight() - 2 * by) };
}
}

// The editor has one size; a host that makes its view larger (a maximised window) gets the rest in the background.
juce::Rectangle<int> EditorComponent::getContentArea() const noexcept
{
    // Always 480 by 270 from the origin, whatever the component's real size, so neither the layout
    // nor the modal grows with the host's view.
    return { 0, 0, editorWidth, editorHeight };
}

void EditorComponent::resized()
{
    // Only a real size change hides the hover help; handleAsyncUpdate also calls resized() after a
    // preset parameter change, and that call must not dismiss it.
    const juce::Rectangle<int> size (0, 0, getWidth(), getHeight());

    if (lastLayoutSize != size)
    {
        lastLayoutSize = size;
        hideHoverHelp();
    }

    // Taken from the fixed content area rather than getWidth and getHeight, so a larger view
    // leaves every control where it is.
    const auto layout = computeEditorLayout (getContentArea());
    header.setBounds (layout.headerArea);
    layoutPresetRow (layout.presetRowArea);
    gridPanel.setBounds (layout.gridArea);
    layoutPadActions (layout.padActionColumn);
    layoutRightPanel (layout.rightPanel);

    currentPreset.updatePresetRowButtons();
    // The modal covers the whole content area, over every other control.
    modal.setBounds (getContentArea());
}

void EditorComponent::layoutPresetRow (juce::Rectangle<int> area)
{
    // At the fixed size the preset row is 248 by 36, or 232 by 20 after the 8 px inset. Measured
    // from the row's left edge: prev sits at 0 to 20, next at 24 to 44, redo at 212 to 232, undo
    // at 188 to 208, init at 142 to 184, and the label takes 48 to 134.
    RowCutter row{ reducedNotBelowZero (area, 8) };
    prevPresetButton.setBounds (row.fromLeft (20));
    row.fromLeft (4);
    nextPresetButton.setBounds (row.fromLeft (20));
    row.fromLeft (4);
    redoButton.setBounds (row.fromRight (20));
    row.fromRight (4);
    undoButton.setBounds (row.fromRight (20));
    row.fromRight (4);
    initButton.setBounds (row.fromRight (42));
    row.fromRight (8);
    presetLabel.setBounds (row.row);
}

void EditorComponent::layoutPadActions (juce::Rectangle<int> column)
{
    // A block at most 20 wide and 152 high, centred in the column. 152 is exactly seven 20 px
    // buttons with six 2 px gaps; the seventh gap is clamped to 0.
    const auto colH = juce::jmin (152, column.getHeight());
    const auto colW = juce::jmin (20, column.getWidth());
    juce::Rectangle<int> buttons (column.getX() + (column.getWidth() - colW) / 2,
                                  column.getY() + (column.getHeight() - colH) / 2, colW, colH);

    // Top to bottom in this order; a column shorter than 152 px gives the last buttons reduced or
    // zero heights.
    for (auto* button :
         std::initializer_list<juce::Component*>{ &randomizeButton, &newSeedButton, &clearMapButton, &aboveBelowToggle,
                                                  &scaleButton, &midiDragButton, &helpButton })
    {
        button->setBounds (buttons.removeFromTop (juce::jmin (20, buttons.getHeight())));
        buttons.removeFromTop (juce::jmin (2, buttons.getHeight()));
    }
}

// The panel on the right shows the parameters or, while it is open, the preset browser, under a header of its own.
void EditorComponent::layoutRightPanel (juce::Rectangle<int> panel)
{
    // The browser and the parameter controls share the same space, so exactly one of the two sets
    // is visible.
    const auto browserShown = currentPreset.isBrowserOpen();
    const auto paramsShown = ! browserShown;
    presetBrowser.setVisible (browserShown);
    panelHeader.setVisible (true);
    panelHeader.setMode (browserShown ? DualColumnPanelHeader::browserMode : 0);

    const std::initializer_list<juce::Component*> parameterControls{ &divisionStrip, &feelStrip,    &densitySlider,
                                                                     &leapSlider,    &rhythmSlider, &oscillatorStrip,
                                                                     &cutoffSlider,  &decaySlider,  &volumeSlider };

    for (auto* control : parameterControls)
        control->setVisible (paramsShown);

    // The header and the browser sit 1 px inside the box outline; the parameter columns use an 8
    // px inset instead.
    const auto inner = reducedNotBelowZero (panel, 1);
    const auto headerH = juce::jmin (28, inner.getHeight());
    panelHeader.setBounds (inner.getX(), inner.getY(), inner.getWidth(), headerH);
    layoutPanelHeaderButtons (inner, headerH, browserShown);

    if (browserShown)
        presetBrowser.setBounds (inner.getX(), inner.getY() + headerH, inner.getWidth(), inner.getHeight() - headerH);
    else
        layoutParameterColumns (reducedNotBelowZero (panel, 8), panelHeader.getBottom() + 8);
}

void EditorComponent::layoutPanelHeaderButtons (juce::Rectangle<int> inner, int headerH, bool browserShown)
{
    // The buttons are 20 px high and centred in the header: with a 28 px header they start 4 px
    // below its top.
    const auto buttonY = inner.getY() + (headerH - 20) / 2;
    const auto right = inner.getRight() - 8;

    const auto placeOnPanelHeader = [buttonY] (juce::Component& button, int x, int width)
    {
        button.setBounds (x, buttonY, width, 20);
        // toFront keeps each button above the panel header it overlaps; passing false leaves
        // keyboard focus where it is.
        button.toFront (false);
    };

    if (browserShown)
    {
        // Five 20 px buttons laid out from the right edge, 4 px apart: close at right - 20, and
        // each next one 24 px further left.
        placeOnPanelHeader (closeBrowserButton, right - 20, 20);
        placeOnPanelHeader (deletePresetButton, right - 44, 20);
        placeOnPanelHeader (renamePresetButton, right - 68, 20);
        placeOnPanelHeader (savePresetAsButton, right - 92, 20);
        placeOnPanelHeader (savePresetButton, right - 116, 20);
    }
    else
    {
        // The browser button spans the header's browser-title width at its right end.
        const auto width = DualColumnPanelHeader::getBrowserTitleWidth();
        placeOnPanelHeader (browserButton, right - width, width);
    }
}

void EditorComponent::layoutParameterColumns (juce::Rectangle<int> body, int top)
{
    // Two equal columns with an 8 px gap between them; an odd leftover pixel goes unused.
    const auto columnH = juce::jmax (0, body.getBottom() - top);
    const auto columnW = juce::jmax (0, (body.getWidth() - 8) / 2);

    RowCutter columns{ { body.getX(), top, body.getWidth(), columnH } };
    const auto left = columns.fromLeft (columnW);
    columns.fromLeft (8);
    const auto rightColumn = columns.fromLeft (columnW);

    // The row height follows the column width, then shrinks so four rows and three 4 px gaps fit.
    // At the fixed size a 94 px column gives (94 - 6) / 4 + 12 = 34. The column is only 141 px
    // high and 4 × 34 + 12 = 148 does not fit, so rowH becomes (141 - 12) / 4 = 32.
    auto rowH = juce::jmax (1, (left.getWidth() - 6) / 4) + 12;

    if (columnH < 4 * rowH + 12)
        rowH = juce::jmax (1, (columnH - 12) / 4);

    stackColumn (left, rowH, { &oscillatorStrip, &cutoffSlider, &decaySlider, &volumeSlider });
    stackColumn (rightColumn, rowH, { &divisionStrip, &densitySlider, &leapSlider, &rhythmSlider });

    // The feel strip overlays the top-right corner of the division strip, at most 40 wide and 11
    // high, so it can only be placed after the division strip has its bounds.
    const auto division = divisionStrip.getBounds();
    const auto feelWidth = juce::jmin (40, division.getWidth());
    feelStrip.setBounds (division.getRight() - feelWidth, division.getY(), feelWidth,
                         juce::jmin (11, division.getHeight()));
}

void EditorComponent::paint (juce::Graphics& g)
{
    // Uses the same layout as resized() so the boxes line up with the controls; anything outside
    // the content area shows only the background.
    g.fillAll (getThemePalette().editorBackground);

    const auto layout = computeEditorLayout (getContentArea());
    drawPanelBox (g, layout.presetRowArea);
    drawPanelBox (g, layout.padActionColumn);
    drawPanelBox (g, layout.rightPanel);
}
