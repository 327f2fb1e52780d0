#include "Controls/IconSet.h"

#include "LookTestImages.h"

#include <gtest/gtest.h>

namespace
{
struct IconNames
{
    const char* canonical;
    std::vector<const char*> aliases;
};

const std::vector<IconNames>& everyIcon()
{
    static const std::vector<IconNames> icons{
        { "x", { "close" } },
        { "lock-filled", { "lockFilled" } },
        { "lock", { "locked" } },
        { "dice-2", {} },
        { "dices", { "dice-pair" } },
        { "eraser", { "clear" } },
        { "circle-help", { "help", "circle-question-mark" } },
        { "dice", { "dice-5", "random" } },
        { "activity", { "pulse", "live" } },
        { "power", {} },
        { "settings", { "gear" } },
        { "list-music", { "listMusic" } },
        { "square-mouse-pointer", { "squareMousePointer", "inspect" } },
        { "music", { "scale" } },
        { "chevron-left", { "arrow-left", "left" } },
        { "chevron-right", { "arrow-right", "right" } },
        { "chevron-up", { "arrow-up" } },
        { "chevron-down", { "arrow-down" } },
        { "undo-2", { "undo2", "history-undo-2" } },
        { "redo-2", { "redo2", "history-redo-2" } },
        { "star", { "favorite", "favourite" } },
        { "star-filled", { "star-fill", "favorite-filled", "favourite-filled" } },
        { "search", { "find", "magnifying-glass", "magnifier" } },
        { "folder-search", { "folder-search-2", "browse" } },
        { "rotate-ccw", { "rotateCcw", "undo", "history-undo" } },
        { "rotate-cw", { "rotateCw", "redo", "history-redo" } },
        { "shuffle", {} },
        { "save", {} },
        { "copy-plus", { "copyPlus" } },
        { "save-plus", { "savePlus", "save-as", "saveAs" } },
        { "pencil", { "rename", "edit" } },
        { "trash-2", { "trash2", "trash", "delete" } },
        { "square-x", { "squareX", "square_x" } },
    };
    return icons;
}

juce::String swapCase (const juce::String& text)
{
    juce::String swapped;

    for (auto c : text)
        swapped += juce::CharacterFunctions::isUpperCase (c) ? juce::CharacterFunctions::toLowerCase (c)
                                                             : juce::CharacterFunctions::toUpperCase (c);
    return swapped;
}
}

TEST (IconSet, EveryNameAndAliasFindsItsIconInAnyCase)
{
    ASSERT_EQ (everyIcon().size(), 33u);
    std::set<const char*> distinctTexts;

    for (const auto& icon : everyIcon())
    {
        const auto* svg = getIconSvg (icon.canonical);
        ASSERT_NE (svg, nullptr) << icon.canonical;
        distinctTexts.insert (svg);

        const auto* base = getBaseIconDrawable (icon.canonical);
        ASSERT_NE (base, nullptr) << icon.canonical;

        auto names = icon.aliases;
        names.push_back (icon.canonical);

        for (const juce::String name : names)
        {
            for (const auto& spelling : { name, name.toUpperCase(), swapCase (name) })
            {
                EXPECT_EQ (getIconSvg (spelling), svg) << spelling;
                EXPECT_EQ (getBaseIconDrawable (spelling), base) << spelling;
            }
        }
    }

    EXPECT_EQ (distinctTexts.size(), 33u);
}

TEST (IconSet, IconsAreWhite24By24Svgs)
{
    for (const auto& icon : everyIcon())
    {
        const juce::String svg (getIconSvg (icon.canonical));
        SCOPED_TRACE (icon.canonical);
        EXPECT_TRUE (svg.contains ("viewBox=\"0 0 24 24\""));
        EXPECT_TRUE (svg.contains ("#ffffff"));
        EXPECT_FALSE (svg.contains ("currentColor"));
    }

    const juce::String filledStar (getIconSvg ("star-filled"));
    EXPECT_TRUE (filledStar.contains ("fill=\"#ffffff\""));
    EXPECT_TRUE (filledStar.contains ("stroke-width=\"1.6\""));

    const juce::String filledLock (getIconSvg ("lock-filled"));
    EXPECT_TRUE (filledLock.contains ("fill=\"#ffffff\""));
    EXPECT_TRUE (filledLock.contains ("stroke=\"none\""));
}

TEST (IconSet, UnknownAndEmptyNamesHaveNoIcon)
{
    for (const char* name : { "", "unknown", "dice-6", " x", "x ", "close|ff5cdcff", "lucide-x" })
    {
        EXPECT_EQ (getIconSvg (name), nullptr) << "'" << name << "'";
        EXPECT_EQ (createIconDrawable (name), nullptr) << "'" << name << "'";
        EXPECT_EQ (getBaseIconDrawable (name), nullptr) << "'" << name << "'";
        EXPECT_EQ (getIconDrawable (name, juce::Colours::white), nullptr) << "'" << name << "'";
    }
}

TEST (IconSet, CacheKeyIsTheNameAsPassedAndTheColourInLowerCaseHex)
{
    EXPECT_EQ (getIconCacheKey ("Star", juce::Colour (0xff5cdcff)), "Star|ff5cdcff");
    EXPECT_EQ (getIconCacheKey ("star", juce::Colour (0x00000000)), "star|0");
    EXPECT_EQ (getIconCacheKey ("x", juce::Colour (0x0000ab00)), "x|ab00");
    EXPECT_EQ (getIconCacheKey ("save-as", juce::Colour (0xe6ffffff)), "save-as|e6ffffff");
}

TEST (IconSet, RecolouredDrawablesAreCachedPerNameAsPassedAndColour)
{
    const juce::Colour accent (0xff5cdcff);
    const auto* star = getIconDrawable ("star", accent);
    ASSERT_NE (star, nullptr);

    EXPECT_EQ (getIconDrawable ("star", accent), star);
    EXPECT_NE (getIconDrawable ("STAR", accent), star);
    EXPECT_NE (getIconDrawable ("favourite", accent), star);
    EXPECT_NE (getIconDrawable ("star", juce::Colours::white), star);
    EXPECT_NE (getIconDrawable ("star", juce::Colours::white), getBaseIconDrawable ("star"));

    // The two keys show the same star in the same colour.
    const auto paintIcon = [accent] (const juce::String& name) {
        return LookTestImages::paint (24, 24,
                                      [&] (juce::Graphics& g) {
                                          drawIcon (g, name, { 0, 0, 24, 24 }, accent);
                                      });
    };
    EXPECT_TRUE (LookTestImages::samePixels (paintIcon ("star"), paintIcon ("STAR")));
}

TEST (IconSet, DrawIconPaintsInTheAskedColourFittedIntoTheArea)
{
    const juce::Colour accent (0xff5cdcff);
    const auto image = LookTestImages::paint (40, 40,
                                              [&] (juce::Graphics& g) {
                                                  EXPECT_TRUE (drawIcon (g, "lock-filled", { 10, 10, 20, 20 }, accent));
                                              });

    // The filled padlock is taller than wide, so it spans the height and is centred across.
    const auto lit = LookTestImages::litBounds (image);
    EXPECT_EQ (lit.getY(), 10);
    EXPECT_EQ (lit.getBottom(), 30);
    EXPECT_GT (lit.getX(), 10);
    EXPECT_NEAR (lit.getX() - 10, 30 - lit.getRight(), 1);
    EXPECT_EQ (image.getPixelAt (20, 25), accent) << "inside the body";
}

TEST (IconSet, DrawIconRefusesUnknownNamesAndEmptyAreas)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<float> area;
    };

    const Case cases[] = {
        { "nothing", { 0, 0, 20, 20 } }, { "", { 0, 0, 20, 20 } },     { "save", { 5, 5, 0, 20 } },
        { "save", { 5, 5, 20, 0 } },     { "save", { 5, 5, -4, 20 } },
    };

    for (const auto& c : cases)
    {
        bool drawn = true;
        const auto image = LookTestImages::paint (
            30, 30, [&] (juce::Graphics& g) { drawn = drawIcon (g, c.name, c.area, juce::Colours::white); });
        EXPECT_FALSE (drawn) << c.name << " " << c.area.toString();
        EXPECT_TRUE (LookTestImages::litBounds (image).isEmpty());
    }
}
