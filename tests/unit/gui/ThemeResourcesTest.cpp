/*
 * Checks the theme colours, the embedded resources and the monospace font. The palette tests take
 * the single shared palette and test each colour on its own for opacity, and for brightness and
 * distinctness once layered over the editor background. The look tests paint CustomLookAndFeel
 * controls into images and compare exact pixels against palette or fixed colours. The resource
 * tests compare getNamedResource's bytes with the source files, walk the logo's PNG chunks, and
 * probe the lookup with colliding, unknown and null names. The font tests compare the embedded
 * typefaces of the two weights across heights, and what makeMonoFont returns when given no
 * typeface.
 */
#include "Controls/CustomLookAndFeel.h"
#include "Controls/EmbeddedResources.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Resources/Version.h"

#include "ControlTestSupport.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <set>

namespace
{
// Uses EXPECT rather than ASSERT because the helper returns a value; a failed load yields an empty
// block, and the size check that follows then fails too.
juce::MemoryBlock readFile (const char* path)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (path).loadFileAsData (block)) << path;
    return block;
}
}

TEST (ThemePalette, IsMadeOnceForTheProcess)
{
    // Equal addresses show that every call returns one object rather than a fresh palette.
    EXPECT_EQ (&getThemePalette(), &getThemePalette());
}

TEST (ThemePalette, SurfacesAndTextAreOpaqueAndOverlaysLetTheBackgroundThrough)
{
    const auto& palette = getThemePalette();
    // Surfaces and text must be fully opaque, so they cover whatever lies beneath.
    const std::pair<const char*, juce::Colour> opaque[] = {
        { "editorBackground", palette.editorBackground },
        { "dialogCard", palette.dialogCard },
        { "dialogTabBar", palette.dialogTabBar },
        { "fieldBackground", palette.fieldBackground },
        { "border", palette.border },
        { "borderHot", palette.borderHot },
        { "fillHot", palette.fillHot },
        { "hoverInfoBackground", palette.hoverInfoBackground },
        { "textPrimary", palette.textPrimary },
        { "textDisabled", palette.textDisabled },
        { "textMuted", palette.textMuted },
        { "accentPrimary", palette.accentPrimary },
        { "accentText", palette.accentText },
    };
    // Overlays must be partly transparent, neither opaque nor fully transparent, so the background
    // shows through and is also tinted.
    const std::pair<const char*, juce::Colour> overlays[] = {
        { "textSecondary", palette.textSecondary },
        { "accentTint", palette.accentTint },
        { "dialogBackdrop", palette.dialogBackdrop },
        { "hoverInfoBorder", palette.hoverInfoBorder },
        { "hoverInfoText", palette.hoverInfoText },
        { "hoverInfoFill", palette.hoverInfoFill },
        { "scrollThumb", palette.scrollThumb },
        { "fieldPlaceholder", palette.fieldPlaceholder },
        { "segmentSelectedFill", palette.segmentSelectedFill },
        { "selectedRowFill", palette.selectedRowFill },
    };

    for (const auto& [name, colour] : opaque)
        EXPECT_TRUE (colour.isOpaque()) << name;

    for (const auto& [name, colour] : overlays)
    {
        EXPECT_FALSE (colour.isOpaque()) << name;
        EXPECT_FALSE (colour.isTransparent()) << name;
    }
}

TEST (ThemePalette, TextFadesFromPrimaryToDisabledOverTheBackground)
{
    const auto& palette = getThemePalette();
    // Each text colour is judged as it looks once painted over the editor background, not by its
    // raw value, because the overlays carry alpha.
    const auto onBackground = [&] (juce::Colour text) {
        return LookTestImages::layered ({ palette.editorBackground, text }).getPerceivedBrightness();
    };

    // The last entry is the background itself, so the final step checks that disabled text is
    // still visibly brighter than what it sits on.
    const float brightness[] = { onBackground (palette.textPrimary), onBackground (palette.textSecondary),
                                 onBackground (palette.textMuted), onBackground (palette.textDisabled),
                                 onBackground (palette.editorBackground) };

    // Each step must drop by more than 0.1, not just stay in order. For example, primary at 0.9
    // and secondary at 0.85 would fail this check.
    for (size_t i = 1; i < std::size (brightness); ++i)
        EXPECT_GT (brightness[i - 1], brightness[i] + 0.1f) << "step " << i;
}

// A control's states must look different once painted: two names that round to one pixel would hide a state.
TEST (ThemePalette, EveryStateOfAControlPaintsItsOwnColour)
{
    const auto& palette = getThemePalette();
    const auto background = palette.editorBackground;
    namespace C = ControlColours;

    // Each group holds the colours one control can show in its different states; groups are
    // checked separately, so colours may repeat across groups.
    const std::pair<const char*, std::vector<juce::Colour>> groups[] = {
        { "borders", { palette.border, palette.borderHot } },
        { "scroll thumb", { palette.scrollThumb, palette.scrollThumbHot, palette.scrollThumbPressed } },
        { "preset rows",
          { background, palette.fillHot, palette.currentRowFill, palette.currentRowFillHot, palette.selectedRowFill } },
        { "row badges", { palette.rowBadgeText, palette.rowBadgeTextLit } },
        { "tooltip segments", { palette.fieldBackground, palette.segmentSelectedFill } },
        { "fields", { palette.border, palette.fieldFocusedOutline } },
        { "chromeless text",
          { C::brightText, C::chromelessText, C::chromelessPressedText, C::chromelessHotText,
            C::labelledChromelessHotText, ThemeColours::textDim } },
        { "menu items", { ThemeColours::text, C::inactiveMenuText } },
        { "combo box", { ThemeColours::outline, C::disabledComboOutline } },
        { "sliders", { C::sliderTrack, C::disabledSliderTrack, ThemeColours::accent, ThemeColours::textDim } },
        { "chips", { C::chipFill, C::selectedChipFill } },
        { "logo tint", { background, C::logoTint, C::logoTintPressed } },
        { "product name", { C::productName, C::disabledProductName } },
        { "site link", { C::siteLink, C::siteLinkHot, C::siteLinkPressed, C::disabledSiteLink } },
        { "update badge", { C::updateBadge, C::disabledUpdateBadge } },
        { "option cells", { C::optionCell, C::optionCellHot, C::disabledOptionCell, ThemeColours::accent } },
        { "scale button", { C::chromaticScaleText, C::scaleText } },
        { "locked pads", { C::lockedPadFill, C::litLockedPadFill, C::lockedPadOutline, C::litLockedPadOutline } },
        { "pad outlines", { ThemeColours::outline, C::hoveredPadOutline, ThemeColours::accent } },
        { "hover labels", { C::brightPadMark, C::unlitPadLabel } },
        { "centre dots", { C::brightPadMark, C::litPadDot, C::unlitPadDot } },
        { "scale tags", { C::scaleTagFill, C::scaleTagFillLit, C::scaleTagText, C::scaleTagTextLit } },
        { "stars", { C::favouriteStar, C::plainStar } },
    };

    for (const auto& [name, colours] : groups)
    {
        std::set<juce::uint32> painted;

        // Every colour is layered over the background and reduced to one ARGB value, so two
        // colours that composite to the same pixel collapse into one set entry.
        for (const auto colour : colours)
            painted.insert (LookTestImages::layered ({ background, colour }).getARGB());

        // A set smaller than its list means two states of that control would paint identically.
        EXPECT_EQ (painted.size(), colours.size()) << name;
    }
}

// Everything the look paints is one of the palette's colours over what lies beneath.
TEST (ThemePalette, TheLookPaintsOnlyPaletteColours)
{
    CustomLookAndFeel look;
    const auto& palette = getThemePalette();
    // The scroll thumb is drawn over this track colour, so the expected thumb pixels are the thumb
    // layered over the track.
    const auto track = ControlColours::scrollBarTrack;
    namespace C = ControlColours;

    struct Case
    {
        const char* what;
        std::function<void (juce::Graphics&)> paint;
        // Every colour listed here must appear, and nothing else may; exact equality also rules
        // out anti-aliased edges.
        std::vector<juce::Colour> pixels; // besides the transparent ones
    };

    juce::ScrollBar scrollBar (true);
    juce::Slider enabledSlider, disabledSlider;
    disabledSlider.setEnabled (false);
    // The inner lambda copies over and down, because they are parameters of the outer call and are
    // gone by the time a case paints; look and scrollBar outlive the cases, so they are captured
    // by reference.
    const auto scroll = [&] (bool over, bool down)
    {
        return [&, over, down] (juce::Graphics& g)
        { look.drawScrollbar (g, scrollBar, 0, 0, 8, 60, true, 10, 20, over, down); };
    };
    const auto slider = [&] (juce::Slider& s)
    {
        return [&] (juce::Graphics& g)
        { look.drawLinearSlider (g, 0, 0, 100, 20, 60.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, s); };
    };
    const auto layered = [] (std::initializer_list<juce::Colour> fills) { return LookTestImages::layered (fills); };

    const Case cases[] = {
        { "scroll bar at rest",
          scroll (false, false),
          { layered ({ track }), layered ({ track, palette.scrollThumb }) } },
        { "scroll bar hovered",
          scroll (true, false),
          { layered ({ track }), layered ({ track, palette.scrollThumbHot }) } },
        { "scroll bar dragged",
          scroll (true, true),
          { layered ({ track }), layered ({ track, palette.scrollThumbPressed }) } },
        { "popup menu",
          [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 50, 30); },
          { ThemeColours::surface, ThemeColours::outline } },
        { "slider", slider (enabledSlider), { layered ({ C::sliderTrack }), ThemeColours::accent } },
        { "disabled slider", slider (disabledSlider), { layered ({ C::disabledSliderTrack }), ThemeColours::textDim } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case paints into a fresh 100 by 60 image, and pixels the painter never touches stay
        // zero.
        const auto image = LookTestImages::paint (100, 60, c.paint);
        std::set<juce::uint32> allowed, seen;

        for (const auto colour : c.pixels)
            allowed.insert (colour.getARGB());

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                seen.insert (image.getPixelAt (x, y).getARGB());

        // Drops the all-zero pixels left unpainted, so only the colours the look drew are
        // compared.
        seen.erase (0u);
        EXPECT_EQ (seen, allowed);
    }
}

// The look paints JUCE's menus and the chips in the fixed colours, by name.
TEST (ThemeColours, TheLookPaintsMenusAndChipsInThem)
{
    CustomLookAndFeel look;
    const auto font = getMonoFont (11.0f, false);
    const auto menuItem = [&] (bool highlighted)
    {
        return LookTestImages::paint (100, 24,
                                      [&] (juce::Graphics& g)
                                      {
                                          // A plain enabled item with no shortcut, icon or
                                          // sub-menu; only the highlighted flag varies between the
                                          // two calls.
                                          look.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, highlighted, false,
                                                                  false, "Minor", {}, nullptr, nullptr);
                                      });
    };
    const auto chip = [&] (bool selected)
    {
        return LookTestImages::paint (60, 20,
                                      [&] (juce::Graphics& g) {
                                          drawChip (g, { 0, 0, 60, 20 }, "Dorian", selected, font, 1.0f);
                                      });
    };

    ControlTestSupport::expectDrawnIn (menuItem (false), { 0, 0, 100, 24 }, ThemeColours::text);
    const auto highlighted = menuItem (true);
    // A highlighted item fills with the outline colour, checked just inside its corner.
    EXPECT_EQ (highlighted.getPixelAt (2, 2), ThemeColours::outline);

    const auto plain = chip (false);
    // The middle of the left edge shows the outline, and (3, 3) is inside the border, where the
    // raised fill shows.
    EXPECT_EQ (plain.getPixelAt (0, 10), ThemeColours::outline);
    EXPECT_EQ (plain.getPixelAt (3, 3), ThemeColours::raised);
    // Selecting the chip changes only its outline, from the outline colour to the accent.
    EXPECT_EQ (chip (true).getPixelAt (0, 10), ThemeColours::accent);
}

TEST (EmbeddedResources, HoldTheBytesOfTheirSourceFiles)
{
    struct Case
    {
        const char* name;
        const char* sourceFile;
    };

    // Each MIVO_ASSET_ macro names the source file on disk that the embedded copy was built from.
    const Case cases[] = {
        { "header_logo_png", MIVO_ASSET_header_logo_png },
        { "version_txt", MIVO_ASSET_version_txt },
        { "lucide_x_svg", MIVO_ASSET_lucide_x_svg },
        { "JetBrainsMonoBold_ttf", MIVO_ASSET_JetBrainsMonoBold_ttf },
        { "JetBrainsMonoRegular_ttf", MIVO_ASSET_JetBrainsMonoRegular_ttf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = readFile (c.sourceFile);
        // Starts at -1 so the test can tell that the lookup wrote a size.
        int size = -1;
        const auto* data = getNamedResource (c.name, size);

        ASSERT_NE (data, nullptr);
        // The size must match before memcmp, so the comparison never reads past the shorter
        // buffer; inside the loop a failed ASSERT ends the whole test, not just this case.
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize());
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0);
    }
}

TEST (EmbeddedResources, VersionTextAndIconFileHoldWhatTheHeaderExpects)
{
    int size = 0;
    const auto* version = getNamedResource ("version_txt", size);
    ASSERT_NE (version, nullptr);
    // The embedded file holds the version string followed by a single line feed, with no other
    // trailing whitespace.
    EXPECT_EQ (std::string (version, static_cast<size_t> (size)), std::string (MivoVersion::text) + "\n");

    const auto* svg = getNamedResource ("lucide_x_svg", size);
    ASSERT_NE (svg, nullptr);
    const juce::String svgText (svg, static_cast<size_t> (size));
    EXPECT_TRUE (svgText.contains ("lucide")) << "the comment naming the icon set";
    // The icon's strokes take the colour of whatever draws it instead of a fixed one.
    EXPECT_TRUE (svgText.contains ("stroke=\"currentColor\""));
}

TEST (EmbeddedResources, LogoIsA1500SquareRgbaPngInOneImageChunk)
{
    int size = 0;
    const auto* data = reinterpret_cast<const juce::uint8*> (getNamedResource ("header_logo_png", size));
    ASSERT_NE (data, nullptr);

    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // The 8-byte PNG signature plus the IHDR chunk, whose length, type, 13 data bytes and CRC take
    // 25 bytes, come to 33 bytes.
    ASSERT_GT (size, 33);
    EXPECT_EQ (std::memcmp (data, signature, sizeof (signature)), 0);
    // In PNG the IHDR data begins at byte 16 with width and height, so bytes 24 and 25 are the bit
    // depth and the colour type.
    EXPECT_EQ (data[24], 8) << "bit depth";
    EXPECT_EQ (data[25], 6) << "colour type RGBA";

    int imageChunks = 0;

    // Walks the chunks after the signature; at + 8 <= size keeps the length and type fields in
    // range before they are read.
    for (int at = 8; at + 8 <= size;)
    {
        const auto length = static_cast<int> (juce::ByteOrder::bigEndianInt (data + at));
        imageChunks += std::memcmp (data + at + 4, "IDAT", 4) == 0 ? 1 : 0;
        // A chunk is its data plus 12 bytes: the length, the type and the trailing CRC.
        at += 12 + length;
    }

    EXPECT_EQ (imageChunks, 1);

    const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    ASSERT_TRUE (image.isValid());
    // Decoding the file confirms that the header really describes a 1500 by 1500 image with an
    // alpha channel.
    EXPECT_EQ (image.getWidth(), 1500);
    EXPECT_EQ (image.getHeight(), 1500);
    EXPECT_TRUE (image.hasAlphaChannel());
}

TEST (EmbeddedResources, LookUpByHashAlone)
{
    int size = -1;

    // "wF" hashes like "ve" (119 * 31 + 70 == 118 * 31 + 101), so this name finds the version text.
    const auto* collision = getNamedResource ("wFrsion_txt", size);
    int versionSize = 0;
    // Both names return the same pointer, so the lookup compares hashes only and never the name
    // itself.
    EXPECT_EQ (collision, getNamedResource ("version_txt", versionSize));
    // The version text and its line feed.
    const auto versionTextSize = static_cast<int> (std::strlen (MivoVersion::text)) + 1;
    EXPECT_EQ (size, versionTextSize);

    // Bytes count as signed: '|' * 31 + (0xf8 as -8) == 'x' * 31 + 't'; read unsigned it would miss.
    size = -1;
    EXPECT_EQ (getNamedResource ("version_t|\xf8", size), collision);
    EXPECT_EQ (size, versionTextSize);

    // Covers a null name, an empty name, an unknown name, a case change, a trailing space and a
    // dotted file name: each must miss.
    for (const char* name :
         { static_cast<const char*> (nullptr), "", "unknown", "Version_txt", "version_txt ", "header_logo.png" })
    {
        // Resetting to -1 before each call shows that a miss writes zero, rather than leaving an
        // earlier value in place.
        size = -1;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << (name == nullptr ? "null" : name);
        EXPECT_EQ (size, 0);
    }
}

TEST (MonoFont, RegularAndBoldAreTheTwoEmbeddedTypefaces)
{
    const auto regular = getMonoFont (11.0f, false);
    const auto bold = getMonoFont (11.0f, true);

    EXPECT_EQ (regular.getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ (bold.getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (regular.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 11.0f);

    // The two weights must be different typefaces, not one typeface with a bold flag.
    EXPECT_NE (regular.getTypefacePtr(), bold.getTypefacePtr());
    // Made once: every height shares the same typeface object.
    EXPECT_EQ (getMonoFont (32.0f, true).getTypefacePtr(), bold.getTypefacePtr());
    // The same holds for the regular weight at another height.
    EXPECT_EQ (getMonoFont (14.0f, false).getTypefacePtr(), regular.getTypefacePtr());
}

TEST (MonoFont, WithoutATypefaceFallsBackToTheFamilyName)
{
    // With no typeface given, the font is built from the family name at the requested height, and
    // the bold flag carries through.
    const auto bold = makeMonoFont (nullptr, 12.0f, true);
    EXPECT_EQ (bold.getTypefaceName(), "JetBrains Mono");
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());

    EXPECT_FALSE (makeMonoFont (nullptr, 12.0f, false).isBold());
}
