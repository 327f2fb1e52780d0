/*
 * Lists shipped factory presets in two sections and the user's presets in a third, as rows of a
 * ListBox with header rows between them. rebuildRows fills rows from listing and userPresets, and
 * painting, clicks and tooltips all index into it. Mouse moves track the hovered row for
 * highlighting and set the list's tooltip and cursor. Clicks on a row's star toggle its favourite
 * through callbacks. Other clicks load the preset through onFactoryPresetChosen or
 * onUserPresetChosen, and a double-click or Return then also asks to close.
 */
#include "Controls/MiniPresetBrowser.h"

#include "Controls/IconSet.h"
#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

namespace
{
juce::Rectangle<int> getStarBox (int width, int height)
{
    // Example: a row 200 by 24 gives a star at (140, 4, 16, 16). It ends 44 px from the right
    // edge, leaving an 8 px gap before the scale tag at width - 36.
    return { width - 60, (height - 16) / 2, 16, 16 };
}

juce::Rectangle<int> getScaleTagBox (int width, int height)
{
    return { width - 36, (height - 16) / 2, 28, 16 };
}

juce::String getBadgeText (const PresetBrowserRow& entry)
{
    if (entry.kind == PresetBrowserRow::user)
        return "U";

    // Factory index 0 shows "D"; any other index shows its number, so index 3 shows "3".
    return entry.factoryIndex == 0 ? juce::String ("D") : juce::String (entry.factoryIndex);
}

void paintScaleTag (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text, bool lit)
{
    g.setColour (lit ? ControlColours::scaleTagFillLit : ControlColours::scaleTagFill);
    g.fillRect (box);
    g.setColour (lit ? ControlColours::scaleTagOutlineLit : ControlColours::scaleTagOutline);
    g.drawRect (box, 1);
    g.setColour (lit ? ControlColours::scaleTagTextLit : ControlColours::scaleTagText);
    g.setFont (getMonoFont (9.0f, true));
    g.drawText (text, box, juce::Justification::centred, false);
}

// How a row stands out: the current preset, the list's selection, under the mouse, selected with the focus.
struct RowHighlight
{
    bool current = false, selected = false, hovered = false, focusedSelected = false;

    // focusedSelected does not light the row; it only adds the outline.
    bool isLit() const noexcept { return current || selected || hovered; }
};

// The width that the texts of a row share, inside its left margin.
int getRowTextWidth (int width)
{
    return juce::jmax (0, width - 8);
}

void paintRowHighlight (juce::Graphics& g, RowHighlight highlight, int width, int height)
{
    const auto& palette = getThemePalette();

    if (highlight.current)
        g.setColour (highlight.hovered ? palette.currentRowFillHot : palette.currentRowFill);
    else if (highlight.selected)
        g.setColour (palette.selectedRowFill);
    else if (highlight.hovered)
        g.setColour (palette.fillHot);

    if (highlight.isLit())
        g.fillRect (0, 0, width, height);

    if (highlight.focusedSelected)
    {
        g.setColour (palette.rowFocusOutline);
        g.drawRect (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2), 1);
    }
}

// Draws the row's number, "D" or "U" and returns where the name starts, from the row's text margin.
int paintBadge (juce::Graphics& g, const PresetBrowserRow& entry, int width, int height, bool lit)
{
    const auto badgeFont = getMonoFont (10.0f, true);
    const auto badgeText = getBadgeText (entry);
    // The measured width plus 2 is capped at 16 px, so a long number is squeezed into the badge by
    // drawFittedText.
    const auto badgeWidth = juce::jmin (16, juce::roundToInt (getStringWidth (badgeFont, badgeText) + 2.0f));
    const auto& palette = getThemePalette();
    g.setFont (badgeFont);
    g.setColour (lit ? palette.rowBadgeTextLit : palette.rowBadgeText);
    g.drawFittedText (badgeText, 8, 0, badgeWidth, height, juce::Justification::centredLeft, 1, 1.0f);
    // The name starts 4 px after the badge but never beyond the row's text width.
    return juce::jmin (getRowTextWidth (width), badgeWidth + 4);
}

// The name leaves room on the right for the star and the scale tag.
void paintRowName (juce::Graphics& g, const juce::String& name, int nameOffset, int width, int height)
{
    const auto remaining = getRowTextWidth (width) - nameOffset;
    g.setFont (getMonoFont (11.0f, false));
    g.setColour (getThemePalette().textPrimary);
    // Up to 64 px on the right are reserved for the star and scale tag; a narrow row gets a zero
    // width rather than a negative one.
    g.drawText (name, 8 + nameOffset, 0, remaining - juce::jmin (remaining, 64), height,
                juce::Justification::centredLeft, true);
}

void paintStar (juce::Graphics& g, juce::Rectangle<int> starBox, bool favourite)
{
    const auto starColour = favourite ? ControlColours::favouriteStar : ControlColours::plainStar;

    // The icon set may lack the star; a plain asterisk stands in.
    if (! drawIcon (g, favourite ? "star-filled" : "star", starBox.reduced (2).toFloat(), starColour))
    {
        g.setColour (starColour);
        g.setFont (getMonoFont (11.0f, true));
        g.drawText ("*", starBox, juce::Justification::centred, false);
    }
}
}

bool PresetBrowserRow::canBeFavourite() const
{
    // Headers, rows without an id and the default preset, under either id and in any case, show no
    // star and cannot be favourited.
    return kind != header && presetId.isNotEmpty() && ! presetId.equalsIgnoreCase ("factory.default") &&
           ! presetId.equalsIgnoreCase ("default");
}

MiniPresetBrowser::MiniPresetBrowser (PresetListing shippedPresets)
    : listing (std::move (shippedPresets))
{
    listBox.setModel (this);
    listBox.setRowHeight (rowHeight);
    listBox.setColour (juce::ListBox::backgroundColourId, ControlColours::transparent);
    listBox.setWantsKeyboardFocus (true);
    listBox.setTooltip (defaultTooltip);
    listBox.setMouseCursor (juce::MouseCursor::NormalCursor);

    if (auto* viewport = listBox.getViewport())
    {
        viewport->setOpaque (false);
        viewport->setScrollBarsShown (true, false);
        viewport->setScrollBarThickness (8);
        viewport->getVerticalScrollBar().setAutoHide (false);
        viewport->setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    // Rows are child components of the list, so listening to its children is what brings their
    // moves and exits here.
    listBox.addMouseListener (this, true);
    addAndMakeVisible (listBox);
    rebuildRows();
}

MiniPresetBrowser::~MiniPresetBrowser()
{
    // Detaches from the list before the member list is destroyed.
    listBox.removeMouseListener (this);
}

void MiniPresetBrowser::resized()
{
    listBox.setBounds (getLocalBounds());
}

// The hover position is taken from the event, in list coordinates; it is where the mouse is.
void MiniPresetBrowser::mouseMove (const juce::MouseEvent& event)
{
    // The event may come from a row child, so it is converted to list coordinates first.
    const auto point = event.getEventRelativeTo (&listBox).getPosition();
    const auto row = rowAt (point);

    if (row != hoveredRow)
    {
        // Repaints both the row losing the hover and the row gaining it, skipping -1 where there
        // is none.
        for (auto changed : { hoveredRow, row })
            if (changed >= 0)
                listBox.repaintRow (changed);

        hoveredRow = row;
    }

    updateHoverTooltip (point);
}

void MiniPresetBrowser::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow >= 0)
        listBox.repaintRow (hoveredRow);

    hoveredRow = -1;
    listBox.setTooltip (defaultTooltip);
    setListCursor (juce::MouseCursor::NormalCursor);
}

int MiniPresetBrowser::getNumRows()
{
    return (int) rows.size();
}

juce::String MiniPresetBrowser::getNameForRow (int row)
{
    if (const auto* entry = getRow (row))
        return entry->kind == PresetBrowserRow::header ? entry->label : getRowDisplayName (row);

    return {};
}

void MiniPresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Only a single left click acts here; the second click of a double-click is left to
    // listBoxItemDoubleClicked.
    if (! event.mods.isLeftButtonDown() || event.getNumberOfClicks() != 1)
        return;

    // A click on the star toggles the favourite and does not load the row.
    if (! toggleFavourite (row, event))
        loadRow (row);
}

void MiniPresetBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
        return;

    if (toggleFavourite (row, event))
        return;

    // Closes only when a preset row was loaded; a header row does nothing.
    if (loadRow (row) && onCloseRequested)
        onCloseRequested();
}

void MiniPresetBrowser::returnKeyPressed (int lastRowSelected)
{
    if (loadRow (lastRowSelected) && onCloseRequested)
        onCloseRequested();
}

void MiniPresetBrowser::rebuildRows()
{
    rows.clear();

    // The header is added even when no preset falls in the section. Example: presets with below =
    // {false, true, false} give "Factory (Above)", 0, 2, "Factory (Below)", 1.
    const auto addFactorySection = [this] (const char* sectionLabel, bool below)
    {
        rows.push_back ({ PresetBrowserRow::header, 0, {}, {}, sectionLabel });

        for (int index = 0; index < (int) listing.factoryPresets.size(); ++index)
            if (listing.factoryPresets[(size_t) index].below == below)
                rows.push_back (
                    { PresetBrowserRow::factory, index, {}, listing.factoryPresets[(size_t) index].id, {} });
    };

    addFactorySection ("Factory (Above)", false);
    addFactorySection ("Factory (Below)", true);

    // The user section and its header appear only when there is at least one user preset.
    if (! userPresets.empty())
    {
        rows.push_back ({ PresetBrowserRow::header, 0, {}, {}, "User" });

        for (const auto& preset : userPresets)
            rows.push_back ({ PresetBrowserRow::user, 0, preset.id, preset.id, {} });
    }

    // updateContent makes the ListBox ask getNumRows again and refresh its row components.
    listBox.updateContent();
    listBox.repaint();
}

void MiniPresetBrowser::scrollToCurrentPreset()
{
    // Scrolls to and repaints only the first current row found.
    for (int row = 0; row < getNumRows(); ++row)
    {
        if (isCurrentRow (row))
        {
            listBox.scrollToEnsureRowIsOnscreen (row);
            listBox.repaintRow (row);
            return;
        }
    }
}

juce::String MiniPresetBrowser::getRowDisplayName (int row) const
{
    const auto* entry = getRow (row);

    if (entry == nullptr || entry->kind == PresetBrowserRow::header)
        return {};

    if (entry->kind == PresetBrowserRow::factory)
        return getFactoryPreset (entry->factoryIndex).name;

    // The user preset is looked up by id each time, so a row whose preset has gone shows an empty
    // name.
    const auto* preset = findUserPreset (entry->userKey);
    return preset != nullptr ? preset->name : juce::String();
}

bool MiniPresetBrowser::isCurrentRow (int row) const
{
    const auto* entry = getRow (row);

    if (entry == nullptr)
        return false;

    if (entry->kind == PresetBrowserRow::factory)
        return currentUserPresetId.isEmpty() && entry->factoryIndex == currentFactoryIndex;

    return entry->kind == PresetBrowserRow::user && entry->userKey == currentUserPresetId;
}

bool MiniPresetBrowser::loadRow (int row)
{
    const auto* entry = getRow (row);

    if (entry == nullptr || entry->kind == PresetBrowserRow::header)
        return false;

    // Copied first: the callback may rebuild the rows.
    const auto chosen = *entry;

    if (chosen.kind == PresetBrowserRow::factory)
    {
        if (onFactoryPresetChosen)
            onFactoryPresetChosen (chosen.factoryIndex);
    }
    else if (onUserPresetChosen)
    {
        onUserPresetChosen (chosen.userKey);
    }

    // Returns true for any preset row, even when no callback is set.
    return true;
}

bool MiniPresetBrowser::isOnStar (int row, juce::Point<int> pointInListBox) const
{
    const auto* entry = getRow (row);

    if (entry == nullptr || ! entry->canBeFavourite())
        return false;

    // The star box is computed in row coordinates and shifted by the row's position in the list,
    // so it can be hit-tested against a list point.
    const auto rowArea = listBox.getRowPosition (row, true);
    return getStarBox (rowArea.getWidth(), rowArea.getHeight())
        .translated (rowArea.getX(), rowArea.getY())
        .contains (pointInListBox);
}

bool MiniPresetBrowser::toggleFavourite (int row, const juce::MouseEvent& event)
{
    // Both favourite callbacks must be set; otherwise a click on the star falls through to loading
    // the row.
    if (! isOnStar (row, event.getEventRelativeTo (&listBox).getPosition()) || ! isFavourite || ! setFavourite)
        return false;

    // isOnStar has already checked that row is in range.
    const auto presetId = rows[(size_t) row].presetId;

    // Repaints only when setFavourite reports success, but returns true either way so that the
    // click never loads.
    if (setFavourite (presetId, ! isFavourite (presetId)))
        listBox.repaintRow (row);

    return true;
}

const PresetBrowserRow* MiniPresetBrowser::getRow (int row) const
{
    return juce::isPositiveAndBelow (row, rows.size()) ? &rows[(size_t) row] : nullptr;
}

const UserPresetEntry* MiniPresetBrowser::findUserPreset (const juce::String& id) const
{
    for (const auto& preset : userPresets)
        if (preset.id == id)
            return &preset;

    return nullptr;
}

int MiniPresetBrowser::rowAt (juce::Point<int> pointInListBox) const
{
    const auto* viewport = listBox.getViewport();

    if (viewport == nullptr || ! listBox.getLocalBounds().contains (pointInListBox))
        return -1;

    // Adds the scroll offset to the point's height inside the viewport. Example: with a view
    // scrolled to 48, the mouse at y 30, the viewport at 0 and a rowHeight of 24, the row is (48 +
    // 30) / 24 = 3.
    const auto row = (viewport->getViewPositionY() + pointInListBox.y - viewport->getY()) / rowHeight;
    return juce::isPositiveAndBelow (row, rows.size()) ? row : -1;
}

void MiniPresetBrowser::updateHoverTooltip (juce::Point<int> pointInListBox)
{
    // Outside the list the tooltip is left alone; mouseExit resets it.
    if (! listBox.getLocalBounds().contains (pointInListBox))
        return;

    const auto row = rowAt (pointInListBox);
    const auto* entry = getRow (row);

    // Header rows, the empty space below the last row and points outside the row's area all get
    // the default tooltip and normal cursor.
    if (entry == nullptr || entry->kind == PresetBrowserRow::header ||
        ! listBox.getRowPosition (row, true).contains (pointInListBox))
    {
        listBox.setTooltip (defaultTooltip);
        setListCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    juce::String tooltip;

    if (isOnStar (row, pointInListBox))
    {
        // Without an isFavourite callback the star shows an empty tooltip.
        if (isFavourite)
            tooltip = isFavourite (entry->presetId) ? "Remove from favorites." : "Add to favorites.";
    }
    else if (entry->kind == PresetBrowserRow::factory)
    {
        tooltip = getFactoryPreset (entry->factoryIndex).description;

        if (tooltip.isEmpty())
            tooltip = "Click to load.";
    }
    else
    {
        tooltip = getRowDisplayName (row);
    }

    listBox.setTooltip (tooltip);
    setListCursor (juce::MouseCursor::PointingHandCursor);
}

void MiniPresetBrowser::setListCursor (const juce::MouseCursor& newCursor)
{
    // Recursive, so the cursor reaches the viewport and every row component, not only the list
    // itself.
    std::function<void (juce::Component&)> apply = [&] (juce::Component& component)
    {
        component.setMouseCursor (newCursor);

        for (auto* child : component.getChildren())
            apply (*child);
    };

    apply (listBox);
}

void MiniPresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* entry = getRow (row);

    if (entry == nullptr)
        return;

    if (entry->kind != PresetBrowserRow::header)
    {
        paintPresetRow (*entry, row, g, width, height, selected);
        return;
    }

    g.setColour (getThemePalette().accentText);
    g.setFont (getMonoFont (10.0f, true));
    g.drawText (entry->label, 8, 0, juce::jmax (0, getRowTextWidth (width) - 8), height,
                juce::Justification::centredLeft, true);
}

void MiniPresetBrowser::paintPresetRow (const PresetBrowserRow& entry, int row, juce::Graphics& g, int width,
                                        int height, bool selected)
{
    // The focus check includes the list's children, so the outline shows while a row component has
    // focus.
    const RowHighlight highlight{ isCurrentRow (row), selected, row == hoveredRow,
                                  selected && listBox.hasKeyboardFocus (true) };

    paintRowHighlight (g, highlight, width, height);
    const auto nameOffset = paintBadge (g, entry, width, height, highlight.isLit());
    paintRowName (g, getRowLabel (row, highlight.current), nameOffset, width, height);
    paintScaleTag (g, getScaleTagBox (width, height), getScaleTag (entry), highlight.isLit());

    // The favourite state is asked of the callback on every paint; without the callback a plain
    // star is drawn.
    if (entry.canBeFavourite())
        paintStar (g, getStarBox (width, height), isFavourite && isFavourite (entry.presetId));
}

juce::String MiniPresetBrowser::getRowLabel (int row, bool current) const
{
    auto name = getRowDisplayName (row);

    // Only the current row gets the " (edited)" suffix.
    if (current && currentIsEdited)
        name << " (edited)";

    return name;
}

juce::String MiniPresetBrowser::getScaleTag (const PresetBrowserRow& entry) const
{
    if (entry.kind == PresetBrowserRow::factory)
        return getScaleShortName (getFactoryPreset (entry.factoryIndex).scale);

    if (const auto* preset = findUserPreset (entry.userKey))
        return getScaleShortName (preset->scale);

    return {};
}

const FactoryPresetEntry& MiniPresetBrowser::getFactoryPreset (int index) const
{
    const auto last = (int) listing.factoryPresets.size() - 1;
    // The index is clamped to the list, so 7 with five presets gives the fifth. This needs at
    // least one factory preset.
    return listing.factoryPresets[(size_t) juce::jlimit (0, last, index)];
}

juce::String MiniPresetBrowser::getScaleShortName (int scale) const
{
    // The scale is clamped in the same way, so an out-of-range value shows the first or last short
    // name.
    return listing.scaleShortNames[juce::jlimit (0, listing.scaleShortNames.size() - 1, scale)];
}
