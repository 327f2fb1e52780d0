/*
 * Tests how a ButtonStyle attached to a juce::TextButton is stored, normalised, painted by
 * CustomLookAndFeel and turned into an accessibility title. setButtonStyle writes the style onto a
 * button and getButtonStyle reads it back, so several tests compare the read-back value with what
 * went in to check clamping, trimming and defaults. Pictures are made with LookTestImages::paint
 * by calling drawButtonBackground and then drawButtonText, and are compared pixel for pixel with
 * samePixels or sampled at single points. Role and state colours come from getButtonColours and
 * the theme palette, and the picture tests check that the look paints those same colours.
 */
#include "Controls/ButtonStyle.h"
#include "Controls/CustomLookAndFeel.h"
#include "Resources/EmbeddedData.h"

#include "ControlTestSupport.h"
#include "LookTestImages.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// What the look paints for a "Close" button with the x icon, 120 x 24, at rest or pressed.
juce::Image paintButton (const ButtonStyle& style, bool pressed = false)
{
    // Each picture gets its own look and button, so nothing carries from one call to the next; the
    // style must be set before painting because the look only gets the button itself.
    CustomLookAndFeel lookAndFeel;
    juce::TextButton button ("Close");
    button.setSize (120, 24);
    setButtonStyle (button, style);

    // Background first and text second, the order a TextButton paints in, so the label and icon
    // land on top of the fill.
    return LookTestImages::paint (120, 24,
                                  [&] (juce::Graphics& g)
                                  {
                                      // The background colour argument is an empty juce::Colour
                                      // and highlighted is always false, so only the style and the
                                      // pressed flag vary between pictures.
                                      lookAndFeel.drawButtonBackground (g, button, {}, false, pressed);
                                      lookAndFeel.drawButtonText (g, button, false, pressed);
                                  });
}

// The baseline for the field tests: default values plus an icon, so fields that act on the icon,
// such as its size, spacing, placement and colour, have something to change.
ButtonStyle withIcon()
{
    ButtonStyle style;
    style.icon = "x";
    return style;
}
}

// An unstyled button must paint exactly like one styled with a value-initialised ButtonStyle, and
// must also read back as one; paintButton ({}) passes that default style.
TEST (ButtonStyle, AButtonWithoutAStyleLooksLikeOneWithTheDefaults)
{
    CustomLookAndFeel lookAndFeel;
    juce::TextButton plain ("Close");
    plain.setSize (120, 24);
    const auto image = LookTestImages::paint (120, 24,
                                              [&] (juce::Graphics& g)
                                              {
                                                  lookAndFeel.drawButtonBackground (g, plain, {}, false, false);
                                                  lookAndFeel.drawButtonText (g, plain, false, false);
                                              });

    EXPECT_TRUE (LookTestImages::samePixels (image, paintButton ({})));
    EXPECT_TRUE (getButtonStyle (plain) == ButtonStyle{});
}

// Each field of the style is read by the look: changing it alone changes the picture.
TEST (ButtonStyle, EveryFieldChangesWhatTheButtonPaints)
{
    // pressed picks the state both pictures are painted in; only the destructive case uses the
    // pressed state.
    struct Case
    {
        const char* what;
        std::function<void (ButtonStyle&)> change;
        bool pressed;
    };

    const Case cases[] = {
        { "icon", [] (ButtonStyle& s) { s.icon = "save"; }, false },
        { "icon only", [] (ButtonStyle& s) { s.iconOnly = true; }, false },
        { "icon after the text", [] (ButtonStyle& s) { s.iconBeforeText = false; }, false },
        { "chromeless", [] (ButtonStyle& s) { s.chromeless = true; }, false },
        { "right aligned", [] (ButtonStyle& s) { s.contentRightAlign = true; }, false },
        { "icon size", [] (ButtonStyle& s) { s.iconSize = 8.0f; }, false },
        { "icon spacing", [] (ButtonStyle& s) { s.iconSpacing = 10.0f; }, false },
        { "font size", [] (ButtonStyle& s) { s.fontSize = 10.0f; }, false },
        { "primary", [] (ButtonStyle& s) { s.role = ButtonRole::primary; }, false },
        { "destructive", [] (ButtonStyle& s) { s.role = ButtonRole::destructive; }, true },
    };

    for (const auto& c : cases)
    {
        // Both pictures start from withIcon(), so the single field the case changes is the only
        // difference between them; the case name is streamed out when the check fails.
        auto changed = withIcon();
        c.change (changed);
        EXPECT_FALSE (
            LookTestImages::samePixels (paintButton (withIcon(), c.pressed), paintButton (changed, c.pressed)))
            << c.what;
    }

    // The icon takes the button's own text colour only on a chromeless icon-only button.
    auto iconOnly = withIcon();
    // Both styles are icon-only and chromeless and differ only in iconFollowsTextColour.
    iconOnly.iconOnly = true;
    iconOnly.chromeless = true;
    auto following = iconOnly;
    following.iconFollowsTextColour = true;
    CustomLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (20, 20);
    // The off-state text colour is set explicitly so that an icon following it paints differently
    // from one that does not.
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff5cdcff));
    // One button and look are reused and only restyled per call. Only drawButtonText is painted,
    // so the two pictures can differ only if the icon is drawn in the text pass.
    const auto paintWith = [&] (const ButtonStyle& style)
    {
        setButtonStyle (button, style);
        return LookTestImages::paint (
            20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
    };
    EXPECT_FALSE (LookTestImages::samePixels (paintWith (iconOnly), paintWith (following)));
}

// setButtonStyle clamps each size to a floor and replaces a non-finite value with the default. For
// example, an icon size of 1 or -4 becomes 2, and NaN or infinity becomes 12.
TEST (ButtonStyle, SizesKeepTheirLowerLimitsAndNonFiniteOnesTheDefaults)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        // A pointer to member, so one table covers all three float fields.
        float ButtonStyle::*size;
        float value;
        float expected;
    };

    // Floors from the table: icon size 2, icon spacing 0, font size 6. Non-finite values fall back
    // to 12, 4 and 13, the defaults checked below, and values above the floor, such as 16.25, pass
    // through unchanged.
    const Case cases[] = {
        { "icon size", &ButtonStyle::iconSize, 16.25f, 16.25f },
        { "icon size", &ButtonStyle::iconSize, 1.0f, 2.0f },
        { "icon size", &ButtonStyle::iconSize, -4.0f, 2.0f },
        { "icon size", &ButtonStyle::iconSize, nan, 12.0f },
        { "icon size", &ButtonStyle::iconSize, infinity, 12.0f },
        { "icon spacing", &ButtonStyle::iconSpacing, 6.0f, 6.0f },
        { "icon spacing", &ButtonStyle::iconSpacing, -3.0f, 0.0f },
        { "icon spacing", &ButtonStyle::iconSpacing, nan, 4.0f },
        { "font size", &ButtonStyle::fontSize, 20.0f, 20.0f },
        { "font size", &ButtonStyle::fontSize, 4.0f, 6.0f },
        { "font size", &ButtonStyle::fontSize, -infinity, 13.0f },
    };

    // The defaults are checked first so that the non-finite rows are known to expect exactly the
    // default values.
    const ButtonStyle defaults;
    EXPECT_FLOAT_EQ (defaults.iconSize, 12.0f);
    EXPECT_FLOAT_EQ (defaults.iconSpacing, 4.0f);
    EXPECT_FLOAT_EQ (defaults.fontSize, 13.0f);

    for (const auto& c : cases)
    {
        juce::TextButton button;
        ButtonStyle style;
        // The value is written through the member pointer and judged only by what getButtonStyle
        // returns after the style is stored.
        style.*c.size = c.value;
        setButtonStyle (button, style);
        EXPECT_FLOAT_EQ (getButtonStyle (button).*c.size, c.expected) << c.what << " " << c.value;
    }
}

TEST (ButtonStyle, IconNameIsTrimmed)
{
    juce::TextButton button;
    auto style = withIcon();
    // Leading and trailing spaces and tabs are removed from the icon name.
    style.icon = "  save \t";
    setButtonStyle (button, style);
    EXPECT_EQ (getButtonStyle (button).icon, "save");
    // A button that was never styled reads back an empty icon name.
    EXPECT_EQ (getButtonStyle (juce::TextButton()).icon, "");
}

// Each role and state paints its palette colours: the outline, the fill inside it and the text over the fill.
TEST (ButtonStyle, EveryRoleAndStatePaintsItsPaletteColours)
{
    // getButtonColours must return the palette entry for each role and state, and the look must
    // paint with those same three colours.
    const auto& palette = getThemePalette();
    // A toggled destructive button keeps the border and fill of its state's palette entry but uses
    // destructiveToggledText for its text.
    const auto toggledText = [&palette] (ButtonColours colours)
    {
        colours.text = palette.destructiveToggledText;
        return colours;
    };

    struct Case
    {
        const char* what;
        ButtonRole role;
        bool enabled, highlighted, pressed, toggled;
        ButtonColours expected;
    };

    using R = ButtonRole;
    // The table shows the precedence. Disabled beats everything, even with highlight, press and
    // toggle all set. Pressed beats highlighted. A toggled standard button takes the primary
    // colours (primaryButtonPressed or primaryButton). A highlighted primary button keeps plain
    // primaryButton.
    const Case cases[] = {
        { "disabled destructive", R::destructive, false, true, true, true, palette.disabledButton },
        { "disabled primary", R::primary, false, false, false, false, palette.disabledButton },
        { "destructive pressed", R::destructive, true, true, true, false, palette.destructiveButtonPressed },
        { "destructive pressed toggled", R::destructive, true, false, true, true,
          toggledText (palette.destructiveButtonPressed) },
        { "destructive highlighted", R::destructive, true, true, false, false, palette.destructiveButtonHot },
        { "destructive highlighted toggled", R::destructive, true, true, false, true,
          toggledText (palette.destructiveButtonHot) },
        { "destructive toggled", R::destructive, true, false, false, true,
          toggledText (palette.destructiveButtonToggled) },
        { "destructive", R::destructive, true, false, false, false, palette.destructiveButton },
        { "primary pressed", R::primary, true, true, true, false, palette.primaryButtonPressed },
        { "toggled standard pressed", R::standard, true, false, true, true, palette.primaryButtonPressed },
        { "primary highlighted", R::primary, true, true, false, false, palette.primaryButton },
        { "toggled standard", R::standard, true, false, false, true, palette.primaryButton },
        { "standard pressed", R::standard, true, true, true, false, palette.standardButtonPressed },
        { "standard highlighted", R::standard, true, true, false, false, palette.standardButtonHot },
        { "standard", R::standard, true, false, false, false, palette.standardButton },
    };

    CustomLookAndFeel lookAndFeel;
    std::vector<juce::Image> pictures;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The colours are checked directly first, then the same case is painted to confirm that
        // the look uses them.
        const auto colours = getButtonColours (c.role, c.enabled, c.highlighted, c.pressed, c.toggled);
        EXPECT_EQ (colours.border, c.expected.border);
        EXPECT_EQ (colours.fill, c.expected.fill);
        EXPECT_EQ (colours.text, c.expected.text);

        juce::TextButton button ("Close");
        button.setSize (120, 24);
        ButtonStyle style;
        style.role = c.role;
        setButtonStyle (button, style);
        button.setEnabled (c.enabled);
        // The enabled and toggle state live on the button, while highlighted and pressed are
        // passed only to the draw calls below.
        button.setClickingTogglesState (c.toggled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        // Background and text are painted into separate images so that each can be checked on its
        // own.
        const auto background = LookTestImages::paint (
            120, 24,
            [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, c.highlighted, c.pressed); });
        const auto text = LookTestImages::paint (
            120, 24, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, c.highlighted, c.pressed); });

        // The outline over the fill, the fill inside it, and the text.
        using LookTestImages::layered;
        // The point (1, 12) lies on the left edge at mid-height, where the outline is expected
        // over the fill; (4, 4) lies inside the outline, where only the fill is expected.
        EXPECT_EQ (background.getPixelAt (1, 12), layered ({ c.expected.fill, c.expected.border }));
        EXPECT_EQ (background.getPixelAt (4, 4), layered ({ c.expected.fill }));
        ControlTestSupport::expectDrawnIn (text, text.getBounds(), c.expected.text);
        // The full picture is the two images composed again, background under text, for the
        // comparison with earlier cases.
        const auto picture = LookTestImages::paint (120, 24,
                                                    [&] (juce::Graphics& g)
                                                    {
                                                        g.drawImageAt (background, 0, 0);
                                                        g.drawImageAt (text, 0, 0);
                                                    });

        // States with colours of their own look different.
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            // Each picture is compared with every earlier one: two pictures must match exactly
            // when their expected colour triples are equal. For example, disabled destructive and
            // disabled primary both expect palette.disabledButton and must paint the same, and
            // toggled standard pressed must match primary pressed.
            const auto& other = cases[i].expected;
            const auto sameColours =
                other.border == c.expected.border && other.fill == c.expected.fill && other.text == c.expected.text;
            EXPECT_NE (LookTestImages::samePixels (picture, pictures[i]), ! sameColours) << cases[i].what;
        }

        // Pushed only after the comparisons, so pictures[i] always belongs to cases[i].
        pictures.push_back (picture);
    }
}

// An icon-only button without a title gets one a screen reader can say: a known icon what the button does, the same
// for each spelling of it the titles know; only those spellings count, any other name becomes its own words.
TEST (ButtonStyle, IconOnlyButtonsWithoutATitleGetOneInWords)
{
    // Each call uses a fresh button with no title, so any title it returns comes from
    // setButtonStyle alone.
    const auto titleFor = [] (const juce::String& icon)
    {
        juce::TextButton button;
        ButtonStyle style;
        style.icon = icon;
        style.iconOnly = true;
        setButtonStyle (button, style);
        return button.getTitle();
    };

    // What the button does, not what the icon shows.
    EXPECT_EQ (titleFor ("chevron-left"), "Previous preset");
    // For example, trash-2 gives the action "Delete" rather than a description of the picture.
    EXPECT_EQ (titleFor ("trash-2"), "Delete");

    // Every spelling of one icon that the titles know, its first entry and its last.
    for (const auto& [spelling, icon] :
         { std::pair ("close", "x"), std::pair ("square-x", "x"), std::pair ("dice", "dices"),
           std::pair ("save-as", "save-plus"), std::pair ("trash", "trash-2") })
        EXPECT_EQ (titleFor (spelling), titleFor (icon)) << spelling;

    // Every icon of the set is titled in words.
    for (int i = 0; i < EmbeddedData::numIconSvgs; ++i)
    {
        // Every embedded icon name must yield a non-empty title with no hyphen or underscore left
        // in it.
        const auto title = titleFor (EmbeddedData::iconSvgs[i].name);
        EXPECT_TRUE (title.isNotEmpty() && ! title.containsAnyOf ("-_")) << EmbeddedData::iconSvgs[i].name;
    }

    // Names outside the known spellings are only split into words: hyphens and underscores become
    // spaces and case is kept. So "Trash-2" does not match "trash-2" and gives "Trash 2", "delete"
    // stays as it is, and an empty name gives an empty title.
    const std::pair<const char*, const char*> unknown[] = {
        { "Trash-2", "Trash 2" },
        { "delete", "delete" },
        { "square_mouse-pointer", "square mouse pointer" },
        { "", "" },
    };

    for (const auto& [icon, title] : unknown)
        EXPECT_EQ (titleFor (icon), title) << "icon '" << icon << "'";
}

// setButtonStyle stores icon, iconOnly and iconBeforeText even when it adds no title, and it gives
// a title only to an untitled icon-only button.
TEST (ButtonStyle, SetButtonStyleStoresItsFlagsAndLeavesTitlesAlone)
{
    juce::TextButton titled;
    titled.setTitle ("Remove preset");
    ButtonStyle trash;
    trash.icon = "trash-2";
    trash.iconOnly = true;
    trash.iconBeforeText = false;
    setButtonStyle (titled, trash);
    // An existing title is kept, even though the icon has a known title of its own.
    EXPECT_EQ (titled.getTitle(), "Remove preset");
    EXPECT_EQ (getButtonStyle (titled).icon, "trash-2");
    EXPECT_TRUE (getButtonStyle (titled).iconOnly);
    EXPECT_FALSE (getButtonStyle (titled).iconBeforeText);

    juce::TextButton labelled ("Save");
    ButtonStyle save;
    save.icon = "save";
    setButtonStyle (labelled, save);
    // A button with text that is not icon-only is given no title.
    EXPECT_EQ (labelled.getTitle(), "");
    EXPECT_FALSE (getButtonStyle (labelled).iconOnly);

    juce::TextButton button;
    // chromeless is false until a style sets it.
    EXPECT_FALSE (getButtonStyle (button).chromeless);
    ButtonStyle chromeless;
    chromeless.chromeless = true;
    setButtonStyle (button, chromeless);
    EXPECT_TRUE (getButtonStyle (button).chromeless);
}
