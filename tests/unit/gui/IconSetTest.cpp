/*
 * Checks icon lookup and drawing against the embedded SVG table and the icons the editor's
 * controls ask for. Names, including aliases, resolve in any case to one shared base drawable and
 * to the embedded SVG pointer itself. Recoloured drawables are cached under a key made of the name
 * as passed plus the colour. Pictures are compared by painting them into small images and
 * inspecting their lit pixels.
 */
#include "Controls/IconSet.h"
#include "Controls/ButtonStyle.h"
#include "Editor/EditorComponent.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Resources/EmbeddedData.h"

#include "EditorTestSupport.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>

namespace
{
// Flips the case of every letter, giving a mixed spelling that is neither all lower nor all upper
// case.
juce::String swapCase (const juce::String& text)
{
    juce::String swapped;

    for (auto c : text)
        swapped += juce::CharacterFunctions::isUpperCase (c) ? juce::CharacterFunctions::toLowerCase (c)
                                                             : juce::CharacterFunctions::toUpperCase (c);
    return swapped;
}

// Draws the icon filling a 24 x 24 image, the size of the SVGs' own view box.
juce::Image paintIcon (const juce::String& name, juce::Colour colour = juce::Colours::white)
{
    return LookTestImages::paint (24, 24, [&] (juce::Graphics& g) { drawIcon (g, name, { 0, 0, 24, 24 }, colour); });
}

// Walks the component tree depth first and records each button's style icon once; a button without
// an icon can add an empty name, which the caller removes.
void addButtonIcons (juce::Component& component, juce::StringArray& names)
{
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        names.addIfNotAlreadyThere (getButtonStyle (*button).icon);

    for (auto* child : component.getChildren())
        addButtonIcons (*child, names);
}

// The icons of the editor's buttons, and those its controls draw themselves: the lock of pads outside the scale,
// the preset browser's stars and the above/below toggle's other chevron.
juce::StringArray iconsTheEditorUses()
{
    // A whole processor and editor are built so the names come from the editor's actual buttons.
    Mivo1AudioProcessor processor;
    EditorComponent editor (processor.getEditorViews(), unreachableManifestUrl());
    juce::StringArray names{ "lock", "star", "star-filled", "chevron-up", "chevron-down" };
    addButtonIcons (editor, names);
    names.removeEmptyStrings();
    return names;
}
}

TEST (IconSet, EveryIconTheEditorUsesResolvesInAnyCaseAndDraws)
{
    const auto names = iconsTheEditorUses();
    // At least 20 distinct names must be found, and the list is printed if the check fails.
    EXPECT_GE (names.size(), 20) << names.joinIntoString (", ");

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto* base = getBaseIconDrawable (name);
        ASSERT_NE (base, nullptr);
        EXPECT_FALSE (base->getDrawableBounds().isEmpty());
        EXPECT_FALSE (LookTestImages::litBounds (paintIcon (name)).isEmpty());

        // Upper case and swapped case must give the very same SVG pointer and drawable pointer, so
        // lookup ignores case instead of keeping a copy per spelling.
        for (const auto& spelling : { name.toUpperCase(), swapCase (name) })
        {
            EXPECT_EQ (getIconSvg (spelling), getIconSvg (name)) << spelling;
            EXPECT_EQ (getBaseIconDrawable (spelling), base) << spelling;
        }
    }
}

TEST (IconSet, EveryEmbeddedIconIsFoundByItsNameAndDrawsItsOwnPicture)
{
    // Which icons are embedded, LookContactSheet.ShowsEveryEmbeddedIconAndNoOther holds to the sheet.
    ASSERT_GT (EmbeddedData::numIconSvgs, 0);
    std::vector<juce::Image> pictures;

    for (int i = 0; i < EmbeddedData::numIconSvgs; ++i)
    {
        const auto& icon = EmbeddedData::iconSvgs[i];
        SCOPED_TRACE (icon.name);
        // Pointers are compared here, so the lookup must return the embedded string itself.
        EXPECT_EQ (getIconSvg (icon.name), icon.svg);
        ASSERT_NE (getBaseIconDrawable (icon.name), nullptr);

        const auto picture = paintIcon (icon.name);
        EXPECT_FALSE (LookTestImages::litBounds (picture).isEmpty());

        // Each picture is compared with every earlier one, so no two embedded icons draw the same
        // pixels.
        for (const auto& other : pictures)
            EXPECT_FALSE (LookTestImages::samePixels (picture, other));

        pictures.push_back (picture);
    }
}

// An icon's other names, whether first, second or third of them, draw its very picture in any case; a name that only
// looks like one draws nothing.
TEST (IconSet, AliasesDrawThePictureOfTheIconTheyName)
{
    const std::pair<const char*, const char*> aliases[] = {
        { "close", "x" },
        { "circle-question-mark", "circle-help" },
        { "history-redo", "rotate-cw" },
        { "favourite-filled", "star-filled" },
    };

    for (const auto& [alias, icon] : aliases)
    {
        SCOPED_TRACE (alias);
        ASSERT_NE (getBaseIconDrawable (icon), nullptr);
        EXPECT_EQ (getBaseIconDrawable (alias), getBaseIconDrawable (icon));
        EXPECT_EQ (getBaseIconDrawable (swapCase (alias)), getBaseIconDrawable (icon));
        EXPECT_EQ (getIconSvg (alias), getIconSvg (icon));
        EXPECT_TRUE (LookTestImages::samePixels (paintIcon (alias), paintIcon (icon)));
    }

    // Near misses, such as an extra letter, a shortened name or a plural, find nothing, so aliases
    // match whole names only.
    for (const char* lookalike : { "closed", "circle-question", "history", "favourites-filled" })
        EXPECT_EQ (getBaseIconDrawable (lookalike), nullptr) << lookalike;
}

TEST (IconSet, IconsAreWhite24By24Svgs)
{
    for (int i = 0; i < EmbeddedData::numIconSvgs; ++i)
    {
        const juce::String svg (EmbeddedData::iconSvgs[i].svg);
        SCOPED_TRACE (EmbeddedData::iconSvgs[i].name);
        // Each SVG uses a 24 x 24 view box and literal white rather than currentColor.
        EXPECT_TRUE (svg.contains ("viewBox=\"0 0 24 24\""));
        EXPECT_TRUE (svg.contains ("#ffffff"));
        EXPECT_FALSE (svg.contains ("currentColor"));
    }

    // The filled star keeps a 1.6 stroke around its fill, while the filled lock has no stroke.
    const juce::String filledStar (getIconSvg ("star-filled"));
    EXPECT_TRUE (filledStar.contains ("fill=\"#ffffff\""));
    EXPECT_TRUE (filledStar.contains ("stroke-width=\"1.6\""));

    const juce::String filledLock (getIconSvg ("lock-filled"));
    EXPECT_TRUE (filledLock.contains ("fill=\"#ffffff\""));
    EXPECT_TRUE (filledLock.contains ("stroke=\"none\""));
}

TEST (IconSet, UnknownAndEmptyNamesHaveNoIcon)
{
    // Padding, a string shaped like a cache key, a prefixed name and an unlisted variant all miss,
    // and each of the four lookups returns null for them.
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
    // The colour is written as lowercase ARGB hex without leading zeros: 0x00000000 gives "0" and
    // 0x0000ab00 gives "ab00".
    EXPECT_EQ (getIconCacheKey ("Star", juce::Colour (0xff5cdcff)), "Star|ff5cdcff");
    EXPECT_EQ (getIconCacheKey ("star", juce::Colour (0x00000000)), "star|0");
    EXPECT_EQ (getIconCacheKey ("x", juce::Colour (0x0000ab00)), "x|ab00");
    EXPECT_EQ (getIconCacheKey ("save-as", juce::Colour (0xe6ffffff)), "save-as|e6ffffff");
}

TEST (IconSet, RecolouredDrawablesAreCachedPerNameAsPassedAndColour)
{
    const juce::Colour accent (0xff5cdcff);
    // The same name and colour return the cached pointer. A different case, an alias or another
    // colour gets its own entry, and a recoloured white copy is separate from the base drawable.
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
    // Though cached apart, "star" and "STAR" paint identical pixels.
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
    // Fitted into the 20 x 20 area at (10, 10), the lit rows run from 10 to 30, and the side
    // margins differ by at most a pixel.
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

    // Cases are an unknown or empty name, and an area of zero or negative width or height.
    const Case cases[] = {
        { "nothing", { 0, 0, 20, 20 } }, { "", { 0, 0, 20, 20 } },     { "save", { 5, 5, 0, 20 } },
        { "save", { 5, 5, 20, 0 } },     { "save", { 5, 5, -4, 20 } },
    };

    for (const auto& c : cases)
    {
        // Starts true so the check fails unless drawIcon itself returns false.
        bool drawn = true;
        const auto image = LookTestImages::paint (
            30, 30, [&] (juce::Graphics& g) { drawn = drawIcon (g, c.name, c.area, juce::Colours::white); });
        EXPECT_FALSE (drawn) << c.name << " " << c.area.toString();
        EXPECT_TRUE (LookTestImages::litBounds (image).isEmpty());
    }
}
