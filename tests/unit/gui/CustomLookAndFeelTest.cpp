/*
 * Paints widgets through CustomLookAndFeel into off-screen images and checks chosen pixels, the
 * lit area, or where accent and white ink fall against expected colours. The fixture holds one
 * look-and-feel and two helpers that paint a button's background or its text and icon at the
 * button's own size. A button's look is steered by a ButtonStyle stored on it: changeStyle reads
 * it, alters one field and writes it back, so consecutive calls add up. Expected colours are
 * packed 0xAARRGGBB values or are built with LookTestImages::layered from translucent layers; the
 * last tests call the free drawChip directly.
 */
#include "Controls/CustomLookAndFeel.h"
#include "Controls/ButtonStyle.h"
#include "Controls/IconSet.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

#include "LookTestImages.h"

#include <gtest/gtest.h>

using LookTestImages::layered;
using LookTestImages::litBounds;
using LookTestImages::paint;

namespace
{
// paintBackground always passes red as the button colour; no expectation below contains red, so
// the colours checked come from the button's style and state rather than from that argument.
struct LookAndFeelTest : ::testing::Test
{
    CustomLookAndFeel lookAndFeel;

    juce::Image paintBackground (juce::TextButton& button, bool highlighted, bool pressed)
    {
        return paint (button.getWidth(), button.getHeight(),
                      [&] (juce::Graphics& g)
                      { lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, pressed); });
    }

    // Highlighted and pressed default to false, the resting state.
    juce::Image paintText (juce::TextButton& button, bool highlighted = false, bool pressed = false)
    {
        return paint (button.getWidth(), button.getHeight(),
                      [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, highlighted, pressed); });
    }
};

// Icon pixels of a pressed button are accent; its text stays white.
bool isAccentPixel (juce::Colour c)
{
    // A pixel counts as accent when it is clearly visible (alpha above 0x40) and its blue exceeds
    // its red by more than 0x40: the combo arrow colour 0xff5cdcff has blue 0xff and red 0x5c, a
    // gap of 0xa3, so it passes.
    return c.getAlpha() > 0x40 && c.getBlue() > c.getRed() + 0x40;
}

bool isWhitePixel (juce::Colour c)
{
    // The complement among visible pixels: white 0xffffffff has a gap of 0 and greys such as
    // 0xff666666 pass too, so "white" here means any ink that is not bluish.
    return c.getAlpha() > 0x40 && c.getBlue() <= c.getRed() + 0x40;
}

// Changes one thing of the button's style and keeps the rest.
void changeStyle (juce::Button& button, const std::function<void (ButtonStyle&)>& change)
{
    // Read, change, write back keeps earlier changes: setting chromeless and then the role leaves
    // both set.
    auto style = getButtonStyle (button);
    change (style);
    setButtonStyle (button, style);
}

juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    // Packs the pixel as 0xAARRGGBB so one integer comparison checks all four channels; 0 means
    // nothing was drawn there.
    return image.getPixelAt (x, y).getARGB();
}
}

TEST_F (LookAndFeelTest, StandardButtonAtRestDrawsOnlyItsOutline)
{
    juce::TextButton button ("Play");
    button.setSize (40, 20);
    const auto image = paintBackground (button, false, false);

    // The outline sits on a rectangle inset by one pixel: x 1 and 38, y 1 and 18 on a 40 x 20
    // button, all in opaque 0xff333333.
    EXPECT_EQ (argbAt (image, 1, 1), 0xff333333u);
    EXPECT_EQ (argbAt (image, 38, 18), 0xff333333u);
    EXPECT_EQ (argbAt (image, 20, 1), 0xff333333u);
    EXPECT_EQ (argbAt (image, 1, 10), 0xff333333u);
    EXPECT_EQ (argbAt (image, 0, 0), 0u) << "outside the one-pixel inset";
    EXPECT_EQ (argbAt (image, 20, 10), 0u) << "transparent fill is skipped";
    // (2, 2) lies just inside the outline and is empty, so the outline is one pixel wide.
    EXPECT_EQ (argbAt (image, 2, 2), 0u);
}

TEST_F (LookAndFeelTest, ChromelessButtonsDrawNoBackgroundInAnyState)
{
    juce::TextButton button ("Play");
    button.setSize (40, 20);
    changeStyle (button, [] (ButtonStyle& s) { s.chromeless = true; });
    changeStyle (button, [] (ButtonStyle& s) { s.role = ButtonRole::primary; });

    // Rest, hover and pressed all leave no lit pixel, even with the primary role set.
    for (const auto& [highlighted, pressed] : { std::pair{ false, false }, { true, false }, { true, true } })
        EXPECT_TRUE (litBounds (paintBackground (button, highlighted, pressed)).isEmpty()) << highlighted << pressed;
}

TEST_F (LookAndFeelTest, DisabledDestructiveButtonUsesTheDisabledColours)
{
    juce::TextButton button ("Delete");
    button.setSize (80, 24);
    changeStyle (button, [] (ButtonStyle& s) { s.role = ButtonRole::destructive; });
    button.setEnabled (false);

    // Highlighted and pressed are passed, yet the disabled colours are the ones expected.
    const auto background = paintBackground (button, true, true);
    // The centre shows only the faint fill, column 1 the fill with the translucent border over it,
    // and column 0 lies outside the inset.
    const juce::Colour fill (0x0f070707), border (0x8c333333);
    EXPECT_EQ (background.getPixelAt (40, 12), layered ({ fill }));
    EXPECT_EQ (background.getPixelAt (1, 12), layered ({ fill, border }));
    EXPECT_EQ (argbAt (background, 0, 12), 0u);

    const auto text = paintText (button, true, true);
    // The text's most opaque pixel is a mid grey near 0x66 in red and blue, the same grey as the
    // disabled slider fill below.
    const auto ink = LookTestImages::mostOpaquePixel (text, text.getBounds());
    ASSERT_GT (ink.getAlpha(), 0x80);
    EXPECT_NEAR (ink.getRed(), 0x66, 2);
    EXPECT_NEAR (ink.getBlue(), 0x66, 2);
}

TEST_F (LookAndFeelTest, IconOnlyButtonDrawsItsIconCentredAtTheIconSize)
{
    juce::TextButton button ("Save");
    button.setSize (20, 20);
    changeStyle (button,
                 [] (ButtonStyle& s)
                 {
                     s.icon = "save";
                     s.iconOnly = true;
                     s.iconBeforeText = true;
                 });

    // A 12-pixel icon centred on 20 x 20 starts at (20 - 12) / 2 = 4 on both axes; the button must
    // match this image pixel for pixel, so nothing else may be drawn.
    const auto expected = paint (20, 20,
                                 [] (juce::Graphics& g) {
                                     drawIcon (g, "save", { 4, 4, 12, 12 }, juce::Colours::white);
                                 });
    EXPECT_TRUE (LookTestImages::samePixels (paintText (button), expected));
}

TEST_F (LookAndFeelTest, IconOnlyButtonWithAnUnknownIconShowsItsTextCentred)
{
    juce::TextButton button ("Go");
    button.setSize (60, 24);
    changeStyle (button,
                 [] (ButtonStyle& s)
                 {
                     s.icon = "no-such-icon";
                     s.iconOnly = true;
                     s.iconBeforeText = true;
                 });

    // Equal margins left and right (within 2) and top and bottom (within 3) show the text is
    // centred; the slack allows for glyph ink not filling its box.
    const auto lit = litBounds (paintText (button));
    ASSERT_FALSE (lit.isEmpty());
    EXPECT_NEAR (lit.getX(), 60 - lit.getRight(), 2);
    EXPECT_NEAR (lit.getY(), 24 - lit.getBottom(), 3);
}

TEST_F (LookAndFeelTest, WithoutRoomForIconAndTextOnlyTheIconIsDrawn)
{
    juce::TextButton button ("Save");
    button.setSize (20, 24);
    changeStyle (button,
                 [] (ButtonStyle& s)
                 {
                     s.icon = "save";
                     s.iconOnly = false;
                     s.iconBeforeText = true;
                 });

    // Content 14 x 18: icon side 12 plus spacing 4 does not fit beside any text.
    const auto expected = paint (20, 24,
                                 [] (juce::Graphics& g) {
                                     // The content is the button less 3 pixels per side; the icon
                                     // is still centred on the whole button, x = (20 - 12) / 2 = 4
                                     // and y = (24 - 12) / 2 = 6, and no text is drawn.
                                     drawIcon (g, "save", { 4, 6, 12, 12 }, juce::Colours::white);
                                 });
    EXPECT_TRUE (LookTestImages::samePixels (paintText (button), expected));
}

TEST_F (LookAndFeelTest, IconAndTextBlockIsPlacedAsAsked)
{
    struct Case
    {
        const char* what;
        bool chromeless;
        bool rightAlign;
        int expectedIconRight; // -1: centred
    };

    // Right-aligned with chrome, the block ends at 117, three pixels in from the 120-pixel edge; a
    // chromeless button drops that padding and ends at 120. Centred cases expect equal margins
    // within 4.
    const Case cases[] = {
        { "right-aligned", false, true, 117 },
        { "right-aligned labelled chromeless", true, true, 120 },
        { "centred", false, false, -1 },
        { "centred labelled chromeless", true, false, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cross fills its whole square, so its pixels end where the icon rectangle does.
        juce::TextButton button ("Close");
        button.setSize (120, 24);
        changeStyle (button,
                     [] (ButtonStyle& s)
                     {
                         s.icon = "x";
                         s.iconOnly = false;
                         s.iconBeforeText = false;
                     });
        changeStyle (button, [&] (ButtonStyle& s) { s.contentRightAlign = c.rightAlign; });

        if (c.chromeless)
            changeStyle (button, [] (ButtonStyle& s) { s.chromeless = true; });

        const auto image = paintText (button, false, true);
        const auto lit = litBounds (image);

        if (! c.chromeless)
        {
            // Pressed, a button with chrome draws its icon in accent and its text in white.
            const auto icon = LookTestImages::boundsWhere (image, isAccentPixel);
            const auto text = LookTestImages::boundsWhere (image, isWhitePixel);
            ASSERT_FALSE (icon.isEmpty());
            ASSERT_FALSE (text.isEmpty());
            // The icon starts within 8 pixels after the last glyph, so the block is laid out by
            // the text's width, not by the room left in the button.
            EXPECT_GT (icon.getX(), text.getRight()) << "the icon follows the text";
            EXPECT_LT (icon.getX() - text.getRight(), 8) << "close behind it, not at the end of the text box";
        }

        if (c.expectedIconRight >= 0)
        {
            EXPECT_EQ (lit.getRight(), c.expectedIconRight);
        }
        else
        {
            EXPECT_NEAR (lit.getX(), 120 - lit.getRight(), 4);
        }
    }
}

TEST_F (LookAndFeelTest, IconBeforeTextRightAlignedEndsAtTheContentEdge)
{
    juce::TextButton button ("Save");
    button.setSize (120, 24);
    changeStyle (button,
                 [] (ButtonStyle& s)
                 {
                     s.icon = "save";
                     s.iconOnly = false;
                     s.iconBeforeText = true;
                 });
    changeStyle (button, [&] (ButtonStyle& s) { s.contentRightAlign = true; });

    const auto image = paintText (button, false, true);
    const auto icon = LookTestImages::boundsWhere (image, isAccentPixel);
    // Pressed again so the save icon is accent and the text white; the icon has to end before the
    // first glyph.
    const auto text = LookTestImages::boundsWhere (image, isWhitePixel);

    ASSERT_FALSE (icon.isEmpty());
    EXPECT_LT (icon.getRight(), text.getX());
    // Glyphs end a little inside their advance; the block itself ends at width - 3.
    EXPECT_LE (text.getRight(), 117);
    EXPECT_GE (text.getRight(), 114);
}

TEST_F (LookAndFeelTest, LinearSlidersDrawTrackAndFill)
{
    struct Case
    {
        const char* what;
        juce::Slider::SliderStyle style;
        bool enabled;
        float position;
        juce::Point<int> probe;
        juce::Colour expected;
    };

    using S = juce::Slider;
    // Both track colours share the grey 0x2a2a2a and differ only in alpha, 0x99 against 0x4c.
    const juce::Colour track (0x992a2a2a), disabledTrack (0x4c2a2a2a);
    // position is a pixel coordinate in the 100 x 20 area: horizontally the fill lies left of x =
    // position and the track right of it, vertically the fill lies below y = position and the
    // track above. The track covers rows 9 and 10 but not row 8.
    const Case cases[] = {
        { "horizontal at minimum: track", S::LinearHorizontal, true, 0.0f, { 2, 9 }, layered ({ track }) },
        { "horizontal at minimum: track second row", S::LinearHorizontal, true, 0.0f, { 50, 10 }, layered ({ track }) },
        { "horizontal at minimum: nothing above", S::LinearHorizontal, true, 0.0f, { 50, 8 }, {} },
        { "horizontal fill left of the position", S::LinearHorizontal, true, 60.0f, { 30, 9 }, ThemeColours::accent },
        { "horizontal track right of it", S::LinearHorizontal, true, 60.0f, { 80, 10 }, layered ({ track }) },
        { "disabled fill", S::LinearHorizontal, false, 60.0f, { 30, 9 }, juce::Colour (0xff666666) },
        { "disabled track", S::LinearHorizontal, false, 60.0f, { 80, 9 }, layered ({ disabledTrack }) },
        { "vertical fill below the position", S::LinearVertical, true, 12.0f, { 49, 16 }, ThemeColours::accent },
        { "vertical track above it", S::LinearVertical, true, 12.0f, { 50, 6 }, layered ({ track }) },
        { "vertical at the bottom: track", S::LinearVertical, true, 20.0f, { 49, 15 }, layered ({ track }) },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setEnabled (c.enabled);
        const auto image =
            paint (100, 20,
                   [&] (juce::Graphics& g)
                   { lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, c.position, 0, 100, c.style, slider); });

        EXPECT_EQ (image.getPixelAt (c.probe.x, c.probe.y), c.expected) << c.what;

        // At the minimum no accent pixel may appear anywhere, so no fill is drawn, not even one
        // pixel wide.
        if (c.position == 0.0f && c.style == S::LinearHorizontal)
        {
            EXPECT_TRUE (LookTestImages::boundsWhere (image, isAccentPixel).isEmpty()) << c.what;
        }
    }
}

TEST_F (LookAndFeelTest, ScrollBarsDrawTrackAndThumbByMouseState)
{
    struct Case
    {
        const char* what;
        bool vertical;
        int thumbStart, thumbSize;
        bool over, down;
        juce::Colour thumb; // transparent: no thumb
    };

    // The thumb's grey and alpha rise with the mouse: 0x333333 at alpha 0x66 at rest, 0x4a4a4a at
    // 0x80 under the mouse and at 0x99 while dragged.
    const juce::Colour hot (0xff4a4a4a), rest (0xff333333);
    // The last two cases expect no thumb: one as long as the 60-pixel track and one of length 0.
    const Case cases[] = {
        { "at rest", true, 10, 20, false, false, rest.withAlpha ((juce::uint8) 0x66) },
        { "under the mouse", true, 10, 20, true, false, hot.withAlpha ((juce::uint8) 0x80) },
        { "dragged", true, 10, 20, true, true, hot.withAlpha ((juce::uint8) 0x99) },
        { "horizontal", false, 10, 20, false, false, rest.withAlpha ((juce::uint8) 0x66) },
        { "thumb as long as the track", true, 0, 60, false, false, {} },
        { "no thumb", true, 0, 0, true, true, {} },
    };

    const juce::Colour trackColour (0x8c0b0b0b);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ScrollBar scrollBar (c.vertical);
        const auto width = c.vertical ? 8 : 60;
        const auto height = c.vertical ? 60 : 8;
        const auto image = paint (width, height,
                                  [&] (juce::Graphics& g)
                                  {
                                      lookAndFeel.drawScrollbar (g, scrollBar, 0, 0, width, height, c.vertical,
                                                                 c.thumbStart, c.thumbSize, c.over, c.down);
                                  });

        // With the thumb from 10 to 30, pixel 20 along the bar lies in it and 45 beyond it; the
        // cross coordinate 4 is the middle of the 8-pixel width.
        const auto inThumb = c.vertical ? juce::Point<int> (4, 20) : juce::Point<int> (20, 4);
        const auto beyondThumb = c.vertical ? juce::Point<int> (4, 45) : juce::Point<int> (45, 4);
        // A transparent expected thumb means the probe shows only the track colour.
        const auto expectedThumb =
            c.thumb.isTransparent() ? layered ({ trackColour }) : layered ({ trackColour, c.thumb });

        EXPECT_EQ (image.getPixelAt (inThumb.x, inThumb.y), expectedThumb);
        EXPECT_EQ (image.getPixelAt (beyondThumb.x, beyondThumb.y), layered ({ trackColour }));
    }
}

TEST_F (LookAndFeelTest, PopupItemsHighlightOnlyWhenActive)
{
    const juce::Rectangle<int> area (0, 0, 120, 24);
    const auto paintItem = [&] (bool separator, bool active, bool highlighted)
    {
        return paint (120, 24,
                      [&] (juce::Graphics& g)
                      {
                          lookAndFeel.drawPopupMenuItem (g, area, separator, active, highlighted, true, true, "Minor",
                                                         "Ctrl+M", nullptr, nullptr);
                      });
    };

    // An inactive item gets no fill even when highlighted, draws its text in white at no more than
    // alpha 0x4c, and leaves out the shortcut and any arrow, so nothing is lit from x = 100 on.
    const auto inactive = paintItem (false, false, true);
    EXPECT_EQ (argbAt (inactive, 3, 2), 0u) << "no highlight fill";
    const auto dimInk = LookTestImages::mostOpaquePixel (inactive, area);
    EXPECT_GT (dimInk.getAlpha(), 0);
    EXPECT_LE (dimInk.getAlpha(), 0x4c);
    EXPECT_GE (dimInk.getRed(), 0xf0) << "white";
    EXPECT_LT (litBounds (inactive).getRight(), 100) << "no shortcut text or sub-menu arrow";

    // Active and highlighted, the fill spans x 1 to 118 and reaches y 22, one pixel in from each
    // edge, and the text turns accent.
    const auto highlighted = paintItem (false, true, true);
    EXPECT_EQ (argbAt (highlighted, 0, 2), 0u) << "the row starts one pixel in";
    EXPECT_EQ (argbAt (highlighted, 1, 2), 0xff2a2a2au);
    EXPECT_EQ (argbAt (highlighted, 118, 22), 0xff2a2a2au);
    EXPECT_FALSE (LookTestImages::boundsWhere (highlighted, isAccentPixel).isEmpty()) << "accent text";

    // A separator is a single row at y = 12, half of 24, from x = 5 for 110 pixels, leaving 5 on
    // each side of 120.
    const auto separator = paintItem (true, true, true);
    EXPECT_EQ (litBounds (separator), juce::Rectangle<int> (5, 12, 110, 1));
    EXPECT_EQ (argbAt (separator, 60, 12), 0xff2a2a2au);
}

TEST_F (LookAndFeelTest, PopupBackgroundAndComboBoxOutline)
{
    // The menu background is a 0xff2a2a2a border at its edge around a 0xff121212 fill.
    const auto menu = paint (50, 30, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 50, 30); });
    EXPECT_EQ (argbAt (menu, 0, 0), 0xff2a2a2au);
    EXPECT_EQ (argbAt (menu, 25, 15), 0xff121212u);

    // The combo outline is 0xff2a2a2a when enabled and 0xff202020 when disabled; the inside stays
    // transparent and the arrow is accent only when enabled.
    for (const auto& [enabled, outline] : { std::pair{ true, 0xff2a2a2au }, { false, 0xff202020u } })
    {
        juce::ComboBox box;
        box.setEnabled (enabled);
        const auto image = paint (
            100, 24, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 100, 24, false, 76, 0, 24, 24, box); });
        EXPECT_EQ (argbAt (image, 1, 12), outline) << enabled;
        EXPECT_EQ (argbAt (image, 40, 12), 0u) << "the box is not filled";
        EXPECT_EQ (LookTestImages::boundsWhere (image, isAccentPixel).isEmpty(), ! enabled) << "accent arrow";
    }

    juce::ComboBox box;
    // The combo font is the monospaced face at 13 points, compared by typeface pointer and by
    // height.
    EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getTypefacePtr(), getMonoFont (13.0f, false).getTypefacePtr());
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 13.0f);
}

TEST_F (LookAndFeelTest, RotarySliderShowsItsValueOnlyWhenEnabled)
{
    // Both states draw something; only the enabled knob uses accent ink.
    for (const auto enabled : { true, false })
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setEnabled (enabled);
        const auto image = paint (40, 40,
                                  [&] (juce::Graphics& g)
                                  { lookAndFeel.drawRotarySlider (g, 0, 0, 40, 40, 0.5f, -2.4f, 2.4f, slider); });

        EXPECT_FALSE (litBounds (image).isEmpty());
        EXPECT_EQ (LookTestImages::boundsWhere (image, isAccentPixel).isEmpty(), ! enabled) << enabled;
    }
}

TEST_F (LookAndFeelTest, ColoursOfTheStandardWidgets)
{
    // The look-and-feel's own colour table: the window background 0xff070707, and the accent
    // 0xff5cdcff for combo arrows and highlighted menu text.
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff070707u);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff121212u);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::textColourId).getARGB(), 0xe6ffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xff5cdcffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff121212u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xff5cdcffu);
}

TEST_F (LookAndFeelTest, SlidersGetResizeCursorsWhileEnabled)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        bool enabled;
        juce::MouseCursor::StandardCursorType expected;
    };

    using S = juce::Slider;
    using C = juce::MouseCursor;
    // Horizontal linear and bar styles get a left-right cursor; vertical linear and all three
    // drag-based rotary styles get up-down; plain Rotary, the vertical bar and any disabled slider
    // keep the normal cursor.
    const Case cases[] = {
        { S::LinearHorizontal, true, C::LeftRightResizeCursor },
        { S::LinearBar, true, C::LeftRightResizeCursor },
        { S::LinearVertical, true, C::UpDownResizeCursor },
        { S::RotaryHorizontalDrag, true, C::UpDownResizeCursor },
        { S::RotaryVerticalDrag, true, C::UpDownResizeCursor },
        { S::RotaryHorizontalVerticalDrag, true, C::UpDownResizeCursor },
        { S::Rotary, true, C::NormalCursor },
        { S::LinearBarVertical, true, C::NormalCursor },
        { S::LinearHorizontal, false, C::NormalCursor },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setEnabled (c.enabled);
        EXPECT_TRUE (lookAndFeel.getMouseCursorFor (slider) == juce::MouseCursor (c.expected))
            << "style " << (int) c.style << ", enabled " << c.enabled;
    }
}

TEST (DrawChip, FadesEveryColourByTheOpacity)
{
    // At opacity 0.5 the selected chip's outline and text both land at alpha 0x80, about half of
    // 0xff, over a fill at alpha 0x12.
    const juce::Colour accent = ThemeColours::accent;
    const auto chip = paint (80, 60,
                             [] (juce::Graphics& g) {
                                 drawChip (g, { 0, 0, 80, 60 }, "M", true, getMonoFont (48.0f, true), 0.5f);
                             });

    const auto fill = layered ({ accent.withAlpha ((juce::uint8) 0x12) });
    const auto onFill = layered ({ accent.withAlpha ((juce::uint8) 0x12), accent.withAlpha ((juce::uint8) 0x80) });

    // Confirms that layered keeps the fill's own alpha when it is the only layer.
    EXPECT_EQ (fill.getAlpha(), 0x12);
    EXPECT_EQ (chip.getPixelAt (3, 3), fill);
    EXPECT_EQ (chip.getPixelAt (0, 30), onFill) << "accent outline at alpha 0x80";
    EXPECT_EQ (chip.getPixelAt (79, 59), onFill);
    EXPECT_EQ (LookTestImages::mostOpaquePixel (chip, { 2, 2, 76, 56 }), onFill) << "accent text at alpha 0x80";
}

TEST (DrawChip, UnselectedChipAtFullOpacity)
{
    // An opacity of 4.0 still yields opaque pixels: the 0xff0f0f0f fill inside and the 0xff2a2a2a
    // border on the edge.
    const auto chip = paint (40, 20,
                             [] (juce::Graphics& g) {
                                 drawChip (g, { 0, 0, 40, 20 }, "Dor", false, getMonoFont (11.0f, false), 4.0f);
                             });

    EXPECT_EQ (argbAt (chip, 2, 2), 0xff0f0f0fu);
    EXPECT_EQ (argbAt (chip, 0, 0), 0xff2a2a2au);
    EXPECT_EQ (argbAt (chip, 39, 10), 0xff2a2a2au);
}

// A chromeless icon that follows its text colour shows that colour at rest and the usual colours otherwise;
// without the flag the icon stays white whatever the text colour.
TEST_F (LookAndFeelTest, ChromelessIconFollowsTheTextColourOnlyWhenAskedAndOnlyAtRest)
{
    // tint is also set as the button's textColourOffId colour, so an icon that follows the text
    // colour shows it exactly.
    const juce::Colour tint (0xe65cdcff);

    struct Case
    {
        bool follows, highlighted, enabled;
        juce::Colour expected;
    };

    // Following at rest gives the tint, not following gives white, following but highlighted gives
    // accent, and following but disabled gives the dim text colour.
    for (const auto& c :
         { Case{ true, false, true, tint }, Case{ false, false, true, juce::Colours::white },
           Case{ true, true, true, ThemeColours::accent }, Case{ true, false, false, ThemeColours::textDim } })
    {
        juce::TextButton button;
        button.setSize (20, 20);
        changeStyle (button, [] (ButtonStyle& s) { s.chromeless = true; });
        changeStyle (button,
                     [] (ButtonStyle& s)
                     {
                         s.icon = "list-music";
                         s.iconOnly = true;
                         s.iconBeforeText = true;
                     });
        button.setColour (juce::TextButton::textColourOffId, tint);
        button.setEnabled (c.enabled);

        if (c.follows)
            changeStyle (button, [] (ButtonStyle& s) { s.iconFollowsTextColour = true; });

        // The icon-only 20 x 20 layout puts a 12-pixel icon at (4, 4), so each case is compared
        // with one icon drawn there in the expected colour.
        const auto expected = paint (20, 20,
                                     [&] (juce::Graphics& g) {
                                         drawIcon (g, "list-music", { 4, 4, 12, 12 }, c.expected);
                                     });
        EXPECT_TRUE (LookTestImages::samePixels (paintText (button, c.highlighted), expected))
            << "follows " << c.follows << ", highlighted " << c.highlighted << ", enabled " << c.enabled;
    }
}
