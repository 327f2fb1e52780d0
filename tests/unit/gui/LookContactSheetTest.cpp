/*
 * Renders every listed icon at two sizes in two colours, then lines of the mono font at several
 * sizes and weights, into one image written out as a PNG for viewing, and fails when any icon
 * draws nothing. A second test keeps the icon list equal to the embedded icon set. The sheet is a
 * grid of three 36-px icon cells per row followed by one text line per font sample; sheetHeight
 * sums the same lineHeightOf values drawFontLines advances by, so both must keep using that
 * function.
 */
#include "Controls/IconSet.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Resources/EmbeddedData.h"
#include "Resources/Version.h"

#include "LookTestImages.h"

#include <gtest/gtest.h>

namespace
{
// Must name exactly the embedded icons, in any order, as the last test checks.
const char* const iconNames[] = {
    "x",
    "lock-filled",
    "lock",
    "dice-2",
    "dices",
    "eraser",
    "circle-help",
    "dice",
    "activity",
    "power",
    "settings",
    "list-music",
    "square-mouse-pointer",
    "music",
    "chevron-left",
    "chevron-right",
    "chevron-up",
    "chevron-down",
    "undo-2",
    "redo-2",
    "star",
    "star-filled",
    "search",
    "folder-search",
    "rotate-ccw",
    "rotate-cw",
    "shuffle",
    "save",
    "copy-plus",
    "save-plus",
    "pencil",
    "trash-2",
    "square-x",
};

struct FontSample
{
    float height;
    bool bold;
};

const FontSample fontSamples[] = { { 8, true },   { 9, true },   { 10, false }, { 10, true },
                                   { 11, false }, { 11, true },  { 12, false }, { 12, true },
                                   { 13, false }, { 14, false }, { 14, true },  { 32, true } };

constexpr int iconColumns = 3;
constexpr int cellWidth = 300;
constexpr int cellHeight = 36;
constexpr int sheetWidth = iconColumns * cellWidth;
// Rounds up to whole rows: 33 names in 3 columns give 11 rows, so font lines begin at 11 × 36 + 16
// = 412.
constexpr int iconRows = (static_cast<int> (std::size (iconNames)) + iconColumns - 1) / iconColumns;
constexpr int fontTop = iconRows * cellHeight + 16;

int lineHeightOf (const FontSample& sample)
{
    // A 12 px sample gives 12 × 1.6 = 19.2, truncated to 19, plus 4 = 23 px.
    return static_cast<int> (sample.height * 1.6f) + 4;
}

int sheetHeight()
{
    int height = fontTop;

    for (const auto& sample : fontSamples)
        height += lineHeightOf (sample);

    // Leaves an 8 px margin below the last font line.
    return height + 8;
}

// Draws every icon at 24 and 12 px in white and accent; returns the icons of which a size drew nothing.
juce::StringArray drawIconCells (juce::Graphics& g)
{
    juce::StringArray blank;
    int index = 0;

    for (const auto* name : iconNames)
    {
        const auto x = (float) ((index % iconColumns) * cellWidth);
        const auto y = (float) ((index / iconColumns) * cellHeight);
        ++index;

        // Two 24 px and two 12 px slots; the small ones start 6 px lower so all four share a
        // centre line at y + 18.
        const juce::Rectangle<float> areas[] = {
            { x + 8, y + 6, 24, 24 }, { x + 40, y + 6, 24, 24 }, { x + 76, y + 12, 12, 12 }, { x + 96, y + 12, 12, 12 }
        };
        const juce::Colour colours[] = { juce::Colours::white, ThemeColours::accent, juce::Colours::white,
                                         ThemeColours::accent };

        for (int i = 0; i < 4; ++i)
        {
            // Each icon is also drawn alone at the origin of a 24 × 24 image, so no lit pixels
            // there means that size and colour drew nothing.
            const auto cell =
                LookTestImages::paint (24, 24,
                                       [&] (juce::Graphics& cellGraphics)
                                       { drawIcon (cellGraphics, name, areas[i].withPosition (0, 0), colours[i]); });

            // Added once even if several of its four slots come out blank.
            if (LookTestImages::litBounds (cell).isEmpty())
                blank.addIfNotAlreadyThere (name);

            drawIcon (g, name, areas[i], colours[i]);
        }

        g.setColour (getThemePalette().textSecondary);
        g.setFont (getMonoFont (11.0f, false));
        // The name sits right of the four slots, from x + 118 to the cell's end.
        g.drawText (name, (int) x + 118, (int) y, cellWidth - 124, cellHeight, juce::Justification::centredLeft);
    }

    return blank;
}

void drawFontLines (juce::Graphics& g)
{
    auto y = fontTop;

    for (const auto& sample : fontSamples)
    {
        const auto lineHeight = lineHeightOf (sample);
        const auto label = juce::String (sample.height, 0) + (sample.bold ? " bold" : " regular");

        g.setColour (getThemePalette().textMuted);
        g.setFont (getMonoFont (10.0f, false));
        g.drawText (label, 8, y, 90, lineHeight, juce::Justification::centredLeft);

        g.setColour (juce::Colours::white);
        g.setFont (getMonoFont (sample.height, sample.bold));
        // The final false clips long lines instead of ending them with an ellipsis.
        g.drawText (juce::String ("Mivo1 ") + MivoVersion::text + "  0O1lI {}[]=> The quick brown fox", 100, y,
                    sheetWidth - 108, lineHeight, juce::Justification::centredLeft, false);
        y += lineHeight;
    }
}
}

TEST (LookContactSheet, DrawsEveryIconAndTypefaceIntoOnePng)
{
    juce::StringArray blankIcons;
    const auto sheet = LookTestImages::paint (sheetWidth, sheetHeight(),
                                              [&] (juce::Graphics& g)
                                              {
                                                  g.fillAll (ThemeColours::background);
                                                  blankIcons = drawIconCells (g);
                                                  drawFontLines (g);
                                              });

    EXPECT_TRUE (blankIcons.isEmpty()) << "drew nothing: " << blankIcons.joinIntoString (", ");

    const juce::File file (MIVO_LOOK_CONTACT_SHEET);
    // FileOutputStream appends to an existing file, so the old sheet is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, stream));
}

// An icon embedded or dropped shows on the sheet, or the sheet no longer shows every icon.
TEST (LookContactSheet, ShowsEveryEmbeddedIconAndNoOther)
{
    juce::StringArray embedded, shown;

    for (int i = 0; i < EmbeddedData::numIconSvgs; ++i)
        embedded.add (EmbeddedData::iconSvgs[i].name);

    for (const auto* name : iconNames)
        shown.add (name);

    // Both sorted case-sensitively, so the same names in any order compare equal.
    embedded.sort (false);
    shown.sort (false);
    EXPECT_EQ (shown, embedded);
}
