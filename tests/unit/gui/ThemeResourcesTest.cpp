#include "Controls/EmbeddedResources.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Resources/Version.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
juce::uint32 argb (juce::Colour colour)
{
    return colour.getARGB();
}

juce::MemoryBlock readFile (const char* path)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (path).loadFileAsData (block)) << path;
    return block;
}
}

TEST (ThemePalette, HoldsEveryEntryInItsPlace)
{
    const auto& palette = getThemePalette();
    EXPECT_EQ (&palette, &getThemePalette());

    const juce::uint32 expected[ThemePalette::numEntries] = {
        0xff070707, 0xff070707, 0xff101010, 0xff242424, 0xff0b0b0b, 0xff070707, 0xff0c0c0c, 0xff222222,
        0xfff2f2f2, 0xc7ffffff, 0x8cffffff, 0xff333333, 0xff4a4a4a, 0xffffffff, 0xccffffff, 0x99ffffff,
        0xff666666, 0xff8a8a8a, 0xff5cdcff, 0xff5cdcff, 0xff070707, 0xff1f1f1f, 0x2e5cdcff, 0xaa000000,
        0xff0f0f0f, 0x615cdcff, 0xebffffff, 0xff5cdcff, 0xffd32f2f,
    };

    const auto* entries = reinterpret_cast<const juce::Colour*> (&palette);

    for (int i = 0; i < ThemePalette::numEntries; ++i)
        EXPECT_EQ (argb (entries[i]), expected[i]) << "entry " << i;

    // Readers go by name; the names must sit on their indices.
    EXPECT_EQ (&palette.border, entries + 11);
    EXPECT_EQ (&palette.textPrimary, entries + 13);
    EXPECT_EQ (&palette.accentTint, entries + 22);
    EXPECT_EQ (&palette.hoverInfoTitle, entries + 27);
}

TEST (ThemeColours, AreTheFixedColours)
{
    EXPECT_EQ (argb (ThemeColours::background), 0xff070707u);
    EXPECT_EQ (argb (ThemeColours::surface), 0xff121212u);
    EXPECT_EQ (argb (ThemeColours::accent), 0xff5cdcffu);
    EXPECT_EQ (argb (ThemeColours::textDim), 0xff666666u);
    EXPECT_EQ (argb (ThemeColours::outline), 0xff2a2a2au);
    EXPECT_EQ (argb (ThemeColours::text), 0xffffffffu);
}

TEST (EmbeddedResources, HoldTheBytesOfTheirSourceFiles)
{
    struct Case
    {
        const char* name;
        const char* sourceFile;
    };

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
        int size = -1;
        const auto* data = getNamedResource (c.name, size);

        ASSERT_NE (data, nullptr);
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize());
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0);
    }
}

TEST (EmbeddedResources, VersionTextAndIconFileHoldWhatTheHeaderExpects)
{
    int size = 0;
    const auto* version = getNamedResource ("version_txt", size);
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (std::string (version, static_cast<size_t> (size)), std::string (MivoVersion::text) + "\n");

    const auto* svg = getNamedResource ("lucide_x_svg", size);
    ASSERT_NE (svg, nullptr);
    const juce::String svgText (svg, static_cast<size_t> (size));
    EXPECT_TRUE (svgText.contains ("lucide")) << "the comment naming the icon set";
    EXPECT_TRUE (svgText.contains ("stroke=\"currentColor\""));
}

TEST (EmbeddedResources, LogoIsA1500SquareRgbaPngInOneImageChunk)
{
    int size = 0;
    const auto* data = reinterpret_cast<const juce::uint8*> (getNamedResource ("header_logo_png", size));
    ASSERT_NE (data, nullptr);

    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    ASSERT_GT (size, 33);
    EXPECT_EQ (std::memcmp (data, signature, sizeof (signature)), 0);
    EXPECT_EQ (data[24], 8) << "bit depth";
    EXPECT_EQ (data[25], 6) << "colour type RGBA";

    int imageChunks = 0;

    for (int at = 8; at + 8 <= size;)
    {
        const auto length = static_cast<int> (juce::ByteOrder::bigEndianInt (data + at));
        imageChunks += std::memcmp (data + at + 4, "IDAT", 4) == 0 ? 1 : 0;
        at += 12 + length;
    }

    EXPECT_EQ (imageChunks, 1);

    const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    ASSERT_TRUE (image.isValid());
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
    EXPECT_EQ (collision, getNamedResource ("version_txt", versionSize));
    // The version text and its line feed.
    const auto versionTextSize = static_cast<int> (std::strlen (MivoVersion::text)) + 1;
    EXPECT_EQ (size, versionTextSize);

    // Bytes count as signed: '|' * 31 + (0xf8 as -8) == 'x' * 31 + 't'; read unsigned it would miss.
    size = -1;
    EXPECT_EQ (getNamedResource ("version_t|\xf8", size), collision);
    EXPECT_EQ (size, versionTextSize);

    for (const char* name :
         { static_cast<const char*> (nullptr), "", "unknown", "Version_txt", "version_txt ", "header_logo.png" })
    {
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

    EXPECT_NE (regular.getTypefacePtr(), bold.getTypefacePtr());
    // Made once: every height shares the same typeface object.
    EXPECT_EQ (getMonoFont (32.0f, true).getTypefacePtr(), bold.getTypefacePtr());
    EXPECT_EQ (getMonoFont (14.0f, false).getTypefacePtr(), regular.getTypefacePtr());
}

TEST (MonoFont, WithoutATypefaceFallsBackToTheFamilyName)
{
    const auto bold = makeMonoFont (nullptr, 12.0f, true);
    EXPECT_EQ (bold.getTypefaceName(), "JetBrains Mono");
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());

    EXPECT_FALSE (makeMonoFont (nullptr, 12.0f, false).isBold());
}
