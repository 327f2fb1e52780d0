/*
 * Tests MiniPresetBrowser, a list of presets in sections, each under a header row: factory presets
 * made for above the root, those for below, then user presets when any exist. The fixture records
 * the choose, close and favourite callbacks; favourites live in a StringArray whose setter refuses
 * writes that change nothing or when favouritesCanBeSaved is false. Rows are addressed by fixed
 * indices into the factory layout, or found by scanning for a user id. Painting tests render one
 * row into an image and compare pixels, and clicks, double clicks, Return and mouse moves go
 * straight to the browser's handlers.
 */
#include "Controls/MiniPresetBrowser.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Processor/FactoryPresets.h"
#include "Processor/ShippedPresets.h"
#include "Processor/UserPresets.h"

#include "AppDataTestFolder.h"
#include "LookTestImages.h"
#include "SyntheticMouse.h"

#include <numeric>

using SyntheticMouse::at;
using SyntheticMouse::leftButton;
using SyntheticMouse::rightButton;

namespace
{
// Factory presets 0..12 are made for above the root, 13..24 for below.
constexpr int aboveHeaderRow = 0;
// Header 0, factory 0..12 in rows 1..13, header 14, factory 13..24 in rows 15..26: 27 rows, so a
// user section's header lands at 27.
constexpr int belowHeaderRow = 14;
constexpr int userHeaderRow = 27;
// Factory index 0, the Default preset, is row 1; index 1 is row 2.
constexpr int defaultRow = 1;
constexpr int sparseSignalsRow = 2;

const juce::Colour starYellow{ 0xfffbbf24 };
const juce::Colour starGrey{ 0xff6a6a6a };

struct MiniPresetBrowserTest : AppDataTest
{
    MiniPresetBrowser browser{ listShippedPresets() };
    std::vector<int> chosenFactory;
    juce::StringArray chosenUser;
    int closeRequests = 0;
    juce::StringArray favourites;
    bool favouritesCanBeSaved = true;

    void SetUp() override
    {
        AppDataTest::SetUp();
        browser.setBounds (0, 0, 240, 200);
        browser.onFactoryPresetChosen = [this] (int index) { chosenFactory.push_back (index); };
        browser.onUserPresetChosen = [this] (const juce::String& id) { chosenUser.add (id); };
        browser.onCloseRequested = [this] { ++closeRequests; };
        browser.isFavourite = [this] (const juce::String& id) { return favourites.contains (id); };
        // Returns false, changing nothing, when saving is blocked or the state already matches.
        browser.setFavourite = [this] (const juce::String& id, bool favourite)
        {
            if (! favouritesCanBeSaved || favourites.contains (id) == favourite)
                return false;

            favourite ? favourites.add (id) : favourites.removeString (id);
            return true;
        };
    }

    // Writes preset files into the user preset folder and lists them the way the editor does.
    void useUserPresets (std::initializer_list<std::tuple<const char*, const char*, int>> presets)
    {
        const auto folder = getUserPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        for (const auto& [id, name, scale] : presets)
        {
            juce::XmlElement xml ("Mivo1Preset");
            xml.setAttribute ("id", id);
            xml.setAttribute ("name", name);
            xml.setAttribute ("scale", scale);
            ASSERT_TRUE (xml.writeTo (folder.getChildFile (juce::String (id) + ".mivopreset")));
        }

        browser.userPresets = scanUserPresets();
        browser.rebuildRows();
    }

    int rowWidth() const { return browser.listBox.getRowPosition (0, true).getWidth(); }

    // Point 52 px left of the row's right edge, which the tests treat as the star's centre.
    juce::Point<int> starCentre (int row) const
    {
        const auto area = browser.listBox.getRowPosition (row, true);
        return { area.getWidth() - 52, area.getCentreY() };
    }

    // x = 60 lands on the preset name, away from the badge and the star.
    juce::Point<int> nameCentre (int row) const
    {
        return { 60, browser.listBox.getRowPosition (row, true).getCentreY() };
    }

    juce::MouseEvent eventAt (juce::Point<int> point, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        return at (browser.listBox, point, mods, clicks);
    }

    juce::Image paintRow (int row, bool selected = false)
    {
        return LookTestImages::paint (
            rowWidth(), MiniPresetBrowser::rowHeight,
            [&] (juce::Graphics& g)
            { browser.paintListBoxItem (row, g, rowWidth(), MiniPresetBrowser::rowHeight, selected); });
    }

    // Returns -1 when no user row has that id.
    int rowOfUserPreset (const juce::String& id) const
    {
        for (size_t row = 0; row < browser.rows.size(); ++row)
            if (browser.rows[row].kind == PresetBrowserRow::user && browser.rows[row].userKey == id)
                return (int) row;

        return -1;
    }

    juce::Rectangle<int> pixelsOf (const juce::Image& image, juce::Colour colour) const
    {
        return LookTestImages::boundsWhere (image, [colour] (juce::Colour c) { return c == colour; });
    }
};
}

TEST_F (MiniPresetBrowserTest, FactoryPresetsAreListedInTwoSectionsByDirection)
{
    // The test folder starts without user presets, so only the two factory sections are listed.
    ASSERT_EQ (browser.getNumRows(), 27);
    EXPECT_EQ (browser.getNameForRow (aboveHeaderRow), "Factory (Above)");
    EXPECT_EQ (browser.getNameForRow (belowHeaderRow), "Factory (Below)");

    std::vector<int> listedIndices;

    for (int row = 0; row < browser.getNumRows(); ++row)
    {
        const auto& entry = browser.rows[(size_t) row];

        if (row == aboveHeaderRow || row == belowHeaderRow)
        {
            EXPECT_EQ (entry.kind, PresetBrowserRow::header);
            EXPECT_TRUE (entry.presetId.isEmpty());
            continue;
        }

        ASSERT_EQ (entry.kind, PresetBrowserRow::factory) << row;
        // Each preset sits in the section matching its direction.
        EXPECT_EQ (isBelowFactoryPreset (entry.factoryIndex), row > belowHeaderRow) << row;
        EXPECT_EQ (entry.presetId, getFactoryPresetId (entry.factoryIndex));
        EXPECT_EQ (browser.getNameForRow (row), getFactoryPresetName (entry.factoryIndex));
        listedIndices.push_back (entry.factoryIndex);
    }

    std::vector<int> tableOrder (numFactoryPresets);
    std::iota (tableOrder.begin(), tableOrder.end(), 0);
    // Factory presets appear in table order, headers aside.
    EXPECT_EQ (listedIndices, tableOrder);
    // Out-of-range rows, past the end or negative, name nothing.
    EXPECT_EQ (browser.getNameForRow (27), "");
    EXPECT_EQ (browser.getNameForRow (-1), "");
}

TEST_F (MiniPresetBrowserTest, UserPresetsFollowInTheirOwnSectionSortedByName)
{
    useUserPresets ({ { "id-b", "beta", 2 }, { "id-a", "Alpha", 5 }, { "id-c", "Gamma", 0 } });

    // 27 factory rows, the User header and three presets.
    ASSERT_EQ (browser.getNumRows(), 28 + 3);
    EXPECT_EQ (browser.getNameForRow (userHeaderRow), "User");

    // Sorted ignoring case: Alpha, beta, Gamma, where a case-sensitive sort would put beta last.
    const std::pair<const char*, const char*> expected[] = { { "id-a", "Alpha" },
                                                             { "id-b", "beta" },
                                                             { "id-c", "Gamma" } };

    for (int i = 0; i < 3; ++i)
    {
        const auto& entry = browser.rows[(size_t) (userHeaderRow + 1 + i)];
        EXPECT_EQ (entry.kind, PresetBrowserRow::user);
        EXPECT_EQ (entry.userKey, expected[i].first);
        EXPECT_EQ (entry.presetId, expected[i].first);
        EXPECT_EQ (browser.getRowDisplayName (userHeaderRow + 1 + i), expected[i].second);
    }

    browser.userPresets.clear();
    browser.rebuildRows();
    EXPECT_EQ (browser.getNumRows(), 27) << "no empty user section";
}

TEST_F (MiniPresetBrowserTest, OnlyRealPresetsOtherThanDefaultCanBeFavourites)
{
    // Default is recognised by its id in any letter case, for factory and user rows alike; an id
    // only starting with default may be a favourite, while rows without an id and headers may not.
    const std::pair<PresetBrowserRow, bool> cases[] = {
        { { PresetBrowserRow::factory, 1, {}, "factory.sparse-signals", {} }, true },
        { { PresetBrowserRow::factory, 0, {}, "factory.default", {} }, false },
        { { PresetBrowserRow::factory, 0, {}, "Factory.DEFAULT", {} }, false },
        { { PresetBrowserRow::user, 0, "DeFault", "DeFault", {} }, false },
        { { PresetBrowserRow::user, 0, "default-2", "default-2", {} }, true },
        { { PresetBrowserRow::user, 0, {}, {}, {} }, false },
        { { PresetBrowserRow::header, 0, {}, {}, "User" }, false },
    };

    for (const auto& [row, expected] : cases)
        EXPECT_EQ (row.canBeFavourite(), expected) << row.presetId;
}

TEST_F (MiniPresetBrowserTest, StarsShowFavouritesAndDefaultHasNone)
{
    useUserPresets ({ { "default", "My Default", 0 }, { "u1", "Mine", 0 } });
    favourites = { "factory.sparse-signals", "default" };

    const auto starPixel = [&] (int row)
    {
        // 16 × 16 box 60 px from the right edge, around the star.
        const auto box = juce::Rectangle<int> (rowWidth() - 60, 3, 16, 16);
        return LookTestImages::mostOpaquePixel (paintRow (row), box);
    };

    // Anti-aliased edges leave the most opaque pixel within rounding of the icon colour.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
               std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() > 200;
    };

    EXPECT_PRED2 (near, starPixel (sparseSignalsRow), starYellow);
    EXPECT_PRED2 (near, starPixel (sparseSignalsRow + 1), starGrey);
    EXPECT_PRED2 (near, starPixel (rowOfUserPreset ("u1")), starGrey);

    // With no row current none is tinted, so a fully transparent box means no star was drawn.
    browser.currentUserPresetId = "none"; // no tinted background
    EXPECT_EQ (starPixel (defaultRow).getAlpha(), 0) << "factory Default";
    EXPECT_EQ (starPixel (rowOfUserPreset ("default")).getAlpha(), 0) << "user preset with the id default";
}

TEST_F (MiniPresetBrowserTest, BadgesNameTheRowKind)
{
    useUserPresets ({ { "u1", "Mine", 0 } });
    browser.currentUserPresetId = "none"; // no row lit

    // The badge region of a row is what drawing the badge text alone leaves there.
    const auto badgeOf = [&] (const juce::Image& image) { return image.getClippedImage ({ 0, 0, 18, 22 }); };
    const auto badgeImage = [&] (const juce::String& text)
    {
        return LookTestImages::paint (18, 22,
                                      [&] (juce::Graphics& g)
                                      {
                                          g.setFont (getMonoFont (10.0f, true));
                                          g.setColour (getThemePalette().textPrimary.withAlpha ((juce::uint8) 153));
                                          g.drawFittedText (text, 8, 0, 16, 22, juce::Justification::centredLeft, 1,
                                                            1.0f);
                                      });
    };

    // Default is badged D, the Sparse Signals row 1 and a user row U; the last check shows the
    // comparison tells badges apart.
    EXPECT_TRUE (LookTestImages::samePixels (badgeOf (paintRow (defaultRow)), badgeImage ("D")));
    EXPECT_TRUE (LookTestImages::samePixels (badgeOf (paintRow (sparseSignalsRow)), badgeImage ("1")));
    EXPECT_TRUE (LookTestImages::samePixels (badgeOf (paintRow (userHeaderRow + 1)), badgeImage ("U")));
    EXPECT_FALSE (LookTestImages::samePixels (badgeOf (paintRow (defaultRow)), badgeImage ("1")));
}

TEST_F (MiniPresetBrowserTest, CurrentRowIsFoundByIndexOrUserIdAndIsTinted)
{
    useUserPresets ({ { "u1", "Twin", 0 }, { "u2", "Twin", 0 } });
    const auto& palette = getThemePalette();
    const auto tinted = LookTestImages::layered ({ palette.accentTint.withAlpha ((juce::uint8) 173) });

    browser.currentFactoryIndex = 1;
    EXPECT_TRUE (browser.isCurrentRow (sparseSignalsRow));
    EXPECT_FALSE (browser.isCurrentRow (defaultRow));
    EXPECT_FALSE (browser.isCurrentRow (aboveHeaderRow));
    // (2, 11) is near the left edge, where the current row's tint shows.
    EXPECT_EQ (paintRow (sparseSignalsRow).getPixelAt (2, 11), tinted);
    EXPECT_EQ (paintRow (defaultRow).getPixelAt (2, 11).getAlpha(), 0);

    // Both twins are named alike; which comes first is the file system's business.
    const auto u1Row = rowOfUserPreset ("u1");
    const auto u2Row = rowOfUserPreset ("u2");
    browser.currentUserPresetId = "u2";
    // Once a user preset is current, the factory index no longer marks any row.
    EXPECT_FALSE (browser.isCurrentRow (sparseSignalsRow)) << "a user preset is current";
    EXPECT_FALSE (browser.isCurrentRow (u1Row)) << "same name, other id";
    EXPECT_TRUE (browser.isCurrentRow (u2Row));

    // An id no row has leaves every row, factory ones included, not current.
    browser.currentUserPresetId = "gone";

    for (int row = 0; row < browser.getNumRows(); ++row)
        EXPECT_FALSE (browser.isCurrentRow (row)) << row;
}

TEST_F (MiniPresetBrowserTest, ScrollingBringsTheCurrentPresetIntoView)
{
    browser.setBounds (0, 0, 240, 88);
    auto& viewport = *browser.listBox.getViewport();
    const auto visibleRows = [&]
    {
        return juce::Range<int> (viewport.getViewPositionY() / MiniPresetBrowser::rowHeight,
                                 (viewport.getViewPositionY() + viewport.getViewHeight()) /
                                     MiniPresetBrowser::rowHeight);
    };

    // Factory index 24 is the last row, 26, so the view must scroll down.
    browser.currentFactoryIndex = 24;
    browser.scrollToCurrentPreset();
    EXPECT_TRUE (visibleRows().contains (26)) << visibleRows().getStart();
    EXPECT_GT (viewport.getViewPositionY(), 0);

    browser.currentFactoryIndex = 0;
    browser.scrollToCurrentPreset();
    // Index 0 scrolls back up so Default's row 1 is at the top, not its header.
    EXPECT_EQ (viewport.getViewPositionY(), defaultRow * MiniPresetBrowser::rowHeight);

    // No row matches this id, so scrolling must leave the view where it is.
    browser.currentUserPresetId = "nothing";
    browser.listBox.scrollToEnsureRowIsOnscreen (20);
    const auto before = viewport.getViewPositionY();
    browser.scrollToCurrentPreset();
    EXPECT_EQ (viewport.getViewPositionY(), before) << "no current row: no scrolling";
}

TEST_F (MiniPresetBrowserTest, ClicksChooseAndDoubleClicksAlsoClose)
{
    useUserPresets ({ { "u1", "Mine", 0 } });
    const auto userRow = userHeaderRow + 1;

    browser.listBoxItemClicked (sparseSignalsRow, eventAt (nameCentre (sparseSignalsRow)));
    browser.listBoxItemClicked (userRow, eventAt (nameCentre (userRow)));
    browser.listBoxItemClicked (aboveHeaderRow, eventAt (nameCentre (aboveHeaderRow)));
    browser.listBoxItemClicked (defaultRow, eventAt (nameCentre (defaultRow), rightButton));
    // A click with a count of 2 is left to the double-click handler, so neither it, the header
    // click nor the right click chooses anything.
    browser.listBoxItemClicked (defaultRow, eventAt (nameCentre (defaultRow), leftButton, 2));
    EXPECT_EQ (chosenFactory, std::vector<int> ({ 1 }));
    EXPECT_EQ (chosenUser, juce::StringArray ({ "u1" }));
    EXPECT_EQ (closeRequests, 0);

    // A double click chooses the row and also asks to close.
    browser.listBoxItemDoubleClicked (defaultRow, eventAt (nameCentre (defaultRow), leftButton, 2));
    EXPECT_EQ (chosenFactory, std::vector<int> ({ 1, 0 }));
    EXPECT_EQ (closeRequests, 1);

    browser.listBoxItemDoubleClicked (belowHeaderRow, eventAt (nameCentre (belowHeaderRow), leftButton, 2));
    browser.listBoxItemDoubleClicked (
        defaultRow, eventAt (nameCentre (defaultRow), leftButton.withFlags (rightButton.getRawFlags()), 2));
    EXPECT_EQ (closeRequests, 1) << "a header or a right button does not close";

    // Return with no row or on a header does nothing; on a user row it chooses and closes.
    browser.returnKeyPressed (-1);
    browser.returnKeyPressed (belowHeaderRow);
    EXPECT_EQ (closeRequests, 1);
    browser.returnKeyPressed (userRow);
    EXPECT_EQ (chosenUser, juce::StringArray ({ "u1", "u1" }));
    EXPECT_EQ (closeRequests, 2);

    // Loading a row past the end reports failure.
    EXPECT_EQ (browser.loadRow (99), false);
}

TEST_F (MiniPresetBrowserTest, ClickingTheStarTogglesTheFavouriteInsteadOfLoading)
{
    ASSERT_TRUE (browser.isOnStar (sparseSignalsRow, starCentre (sparseSignalsRow)));
    EXPECT_FALSE (browser.isOnStar (sparseSignalsRow, nameCentre (sparseSignalsRow)));
    EXPECT_FALSE (browser.isOnStar (defaultRow, starCentre (defaultRow))) << "Default has no star";
    EXPECT_FALSE (browser.isOnStar (sparseSignalsRow, starCentre (defaultRow))) << "star of another row";

    browser.listBoxItemClicked (sparseSignalsRow, eventAt (starCentre (sparseSignalsRow)));
    EXPECT_EQ (favourites, juce::StringArray ({ "factory.sparse-signals" }));
    browser.listBoxItemClicked (sparseSignalsRow, eventAt (starCentre (sparseSignalsRow)));
    EXPECT_TRUE (favourites.isEmpty());
    EXPECT_TRUE (chosenFactory.empty());

    // The two earlier clicks added then removed the favourite; the double click toggles once more
    // and must not close.
    browser.listBoxItemDoubleClicked (sparseSignalsRow, eventAt (starCentre (sparseSignalsRow), leftButton, 2));
    EXPECT_EQ (favourites.size(), 1) << "a double click's two halves toggle twice; the second half toggles here";
    EXPECT_EQ (closeRequests, 0);

    favouritesCanBeSaved = false;
    // Still returns true for a click on the star although the setter refused, and favourites stay
    // unchanged.
    EXPECT_TRUE (browser.toggleFavourite (sparseSignalsRow, eventAt (starCentre (sparseSignalsRow))));
    EXPECT_EQ (favourites.size(), 1);

    // Default has no star, so a click where a star would be loads it.
    browser.listBoxItemClicked (defaultRow, eventAt (starCentre (defaultRow)));
    EXPECT_EQ (chosenFactory, std::vector<int> ({ 0 })) << "where Default has no star it loads";
}

TEST_F (MiniPresetBrowserTest, HoverSetsTheTooltipForTheRowAndItsStar)
{
    useUserPresets ({ { "u1", "Mine", 0 } });
    favourites = { "factory.sparse-signals" };
    auto& list = browser.listBox;

    // The name area shows the preset's description and the star its action; the Default star spot
    // falls back to the description, and headers to the browser's default text.
    const std::pair<juce::Point<int>, juce::String> cases[] = {
        { nameCentre (sparseSignalsRow), getFactoryPresetDescription (1) },
        { starCentre (sparseSignalsRow), "Remove from favorites." },
        { starCentre (sparseSignalsRow + 1), "Add to favorites." },
        { starCentre (defaultRow), getFactoryPresetDescription (0) },
        { nameCentre (aboveHeaderRow), MiniPresetBrowser::defaultTooltip },
    };

    for (const auto& [point, tooltip] : cases)
    {
        browser.mouseMove (eventAt (point, {}));
        EXPECT_EQ (list.getTooltip(), tooltip) << point.toString();
    }

    browser.mouseMove (eventAt (nameCentre (sparseSignalsRow), {}));
    EXPECT_EQ (browser.hoveredRow, sparseSignalsRow);
    EXPECT_EQ (list.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // Near the list's right edge, over the scroll bar, no row is hovered.
    browser.mouseMove (eventAt ({ list.getWidth() - 3, nameCentre (sparseSignalsRow).y }, {}));
    EXPECT_EQ (list.getTooltip(), MiniPresetBrowser::defaultTooltip) << "over the scroll bar";
    EXPECT_EQ (list.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Without isFavourite the star has no action to name, so its tooltip is empty.
    browser.isFavourite = nullptr;
    browser.mouseMove (eventAt (starCentre (sparseSignalsRow), {}));
    EXPECT_EQ (list.getTooltip(), "");

    browser.mouseExit (eventAt (starCentre (sparseSignalsRow), {}));
    EXPECT_EQ (browser.hoveredRow, -1);
    EXPECT_EQ (list.getTooltip(), MiniPresetBrowser::defaultTooltip);
}

TEST_F (MiniPresetBrowserTest, HoverOverAUserRowShowsItsNameAndHighlightsIt)
{
    useUserPresets ({ { "u1", "Mine", 0 } });
    const auto userRow = userHeaderRow + 1;
    // Scrolled to the user row, whose position getRowPosition gives relative to the list, so hover
    // must count from the scrolled position.
    browser.listBox.scrollToEnsureRowIsOnscreen (userRow);

    browser.mouseMove (eventAt (nameCentre (userRow), {}));
    EXPECT_EQ (browser.hoveredRow, userRow) << "rows count from the scrolled position";
    EXPECT_EQ (browser.listBox.getTooltip(), "Mine");
    // A hovered row is painted with the hot fill at its left edge.
    EXPECT_EQ (paintRow (userRow).getPixelAt (2, 11), getThemePalette().fillHot);

    // 5 px below the list's bottom edge lies outside it, so no row is hovered.
    browser.mouseMove (eventAt ({ 60, browser.listBox.getHeight() + 5 }, {}));
    EXPECT_EQ (browser.hoveredRow, -1) << "outside the list";
}
