#include "Controls/ButtonStyle.h"
#include "Controls/CustomLookAndFeel.h"

#include "LookTestImages.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// What the look paints for a "Close" button with the x icon, 120 x 24, at rest or pressed.
juce::Image paintButton (const ButtonStyle& style, bool pressed = false)
{
    CustomLookAndFeel lookAndFeel;
    juce::TextButton button ("Close");
    button.setSize (120, 24);
    setButtonStyle (button, style);

    return LookTestImages::paint (120, 24,
                                  [&] (juce::Graphics& g)
                                  {
                                      lookAndFeel.drawButtonBackground (g, button, {}, false, pressed);
                                      lookAndFeel.drawButtonText (g, button, false, pressed);
                                  });
}

ButtonStyle withIcon()
{
    ButtonStyle style;
    style.icon = "x";
    return style;
}
}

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
        auto changed = withIcon();
        c.change (changed);
        EXPECT_FALSE (
            LookTestImages::samePixels (paintButton (withIcon(), c.pressed), paintButton (changed, c.pressed)))
            << c.what;
    }

    // The icon takes the button's own text colour only on a chromeless icon-only button.
    auto iconOnly = withIcon();
    iconOnly.iconOnly = true;
    iconOnly.chromeless = true;
    auto following = iconOnly;
    following.iconFollowsTextColour = true;
    CustomLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (20, 20);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff5cdcff));
    const auto paintWith = [&] (const ButtonStyle& style)
    {
        setButtonStyle (button, style);
        return LookTestImages::paint (
            20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
    };
    EXPECT_FALSE (LookTestImages::samePixels (paintWith (iconOnly), paintWith (following)));
}

TEST (ButtonStyle, SizesKeepTheirLowerLimitsAndNonFiniteOnesTheDefaults)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        float ButtonStyle::*size;
        float value;
        float expected;
    };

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

    const ButtonStyle defaults;
    EXPECT_FLOAT_EQ (defaults.iconSize, 12.0f);
    EXPECT_FLOAT_EQ (defaults.iconSpacing, 4.0f);
    EXPECT_FLOAT_EQ (defaults.fontSize, 13.0f);

    for (const auto& c : cases)
    {
        juce::TextButton button;
        ButtonStyle style;
        style.*c.size = c.value;
        setButtonStyle (button, style);
        EXPECT_FLOAT_EQ (getButtonStyle (button).*c.size, c.expected) << c.what << " " << c.value;
    }
}

TEST (ButtonStyle, IconNameIsTrimmed)
{
    juce::TextButton button;
    auto style = withIcon();
    style.icon = "  save \t";
    setButtonStyle (button, style);
    EXPECT_EQ (getButtonStyle (button).icon, "save");
    EXPECT_EQ (getButtonStyle (juce::TextButton()).icon, "");
}

TEST (ButtonStyle, ColoursForEveryRoleAndState)
{
    struct Case
    {
        const char* what;
        ButtonRole role;
        bool enabled, highlighted, pressed, toggled;
        juce::uint32 border, fill, text;
    };

    using R = ButtonRole;
    const Case cases[] = {
        { "disabled destructive", R::destructive, false, true, true, true, 0x8c333333, 0x0f070707, 0xff666666 },
        { "disabled primary", R::primary, false, false, false, false, 0x8c333333, 0x0f070707, 0xff666666 },
        { "destructive pressed", R::destructive, true, true, true, false, 0xe6ef4444, 0x2eef4444, 0xebffffff },
        { "destructive pressed toggled", R::destructive, true, false, true, true, 0xe6ef4444, 0x2eef4444, 0xf2ef4444 },
        { "destructive highlighted", R::destructive, true, true, false, false, 0xbfef4444, 0x1fef4444, 0xebffffff },
        { "destructive highlighted toggled", R::destructive, true, true, false, true, 0xbfef4444, 0x1fef4444,
          0xf2ef4444 },
        { "destructive toggled", R::destructive, true, false, false, true, 0x8cef4444, 0x33ef4444, 0xf2ef4444 },
        { "destructive", R::destructive, true, false, false, false, 0x8cef4444, 0x0def4444, 0xebffffff },
        { "primary pressed", R::primary, true, true, true, false, 0xff5cdcff, 0x475cdcff, 0xfa5cdcff },
        { "toggled standard pressed", R::standard, true, false, true, true, 0xff5cdcff, 0x475cdcff, 0xfa5cdcff },
        { "primary highlighted", R::primary, true, true, false, false, 0xf25cdcff, 0x335cdcff, 0xfa5cdcff },
        { "toggled standard", R::standard, true, false, false, true, 0xf25cdcff, 0x335cdcff, 0xfa5cdcff },
        { "standard pressed", R::standard, true, true, true, false, 0xff4a4a4a, 0xff1f1f1f, 0xfaffffff },
        { "standard highlighted", R::standard, true, true, false, false, 0xff4a4a4a, 0xa61f1f1f, 0xf2ffffff },
        { "standard", R::standard, true, false, false, false, 0xff333333, 0x00000000, 0xe6ffffff },
    };

    for (const auto& c : cases)
    {
        const auto colours = getButtonColours (c.role, c.enabled, c.highlighted, c.pressed, c.toggled);
        EXPECT_EQ (colours.border.getARGB(), c.border) << c.what;
        EXPECT_EQ (colours.fill.getARGB(), c.fill) << c.what;
        EXPECT_EQ (colours.text.getARGB(), c.text) << c.what;
    }
}

TEST (ButtonStyle, IconOnlyButtonsGetADefaultTitle)
{
    struct Case
    {
        const char* icon;
        const char* title;
    };

    const Case cases[] = {
        { "chevron-left", "Previous preset" },
        { "chevron-right", "Next preset" },
        { "chevron-up", "Pitches above the held note" },
        { "chevron-down", "Pitches below the held note" },
        { "folder-search", "Browser" },
        { "undo-2", "Undo" },
        { "redo-2", "Redo" },
        { "dices", "New grid" },
        { "dice", "New grid" },
        { "shuffle", "New phrase" },
        { "eraser", "Clear grid" },
        { "circle-help", "Help" },
        { "x", "Close" },
        { "close", "Close" },
        { "square-x", "Close" },
        { "save", "Save" },
        { "copy-plus", "Save As" },
        { "save-plus", "Save As" },
        { "save-as", "Save As" },
        { "pencil", "Rename" },
        { "rename", "Rename" },
        { "trash-2", "Delete" },
        { "trash", "Delete" },
        // Only the listed spellings count; anything else becomes its own name in words.
        { "Trash-2", "Trash 2" },
        { "delete", "delete" },
        { "square_mouse-pointer", "square mouse pointer" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        ButtonStyle style;
        style.icon = c.icon;
        style.iconOnly = true;
        setButtonStyle (button, style);
        EXPECT_EQ (button.getTitle(), c.title) << "icon '" << c.icon << "'";
    }
}

TEST (ButtonStyle, SetButtonStyleStoresItsFlagsAndLeavesTitlesAlone)
{
    juce::TextButton titled;
    titled.setTitle ("Remove preset");
    ButtonStyle trash;
    trash.icon = "trash-2";
    trash.iconOnly = true;
    trash.iconBeforeText = false;
    setButtonStyle (titled, trash);
    EXPECT_EQ (titled.getTitle(), "Remove preset");
    EXPECT_EQ (getButtonStyle (titled).icon, "trash-2");
    EXPECT_TRUE (getButtonStyle (titled).iconOnly);
    EXPECT_FALSE (getButtonStyle (titled).iconBeforeText);

    juce::TextButton labelled ("Save");
    ButtonStyle save;
    save.icon = "save";
    setButtonStyle (labelled, save);
    EXPECT_EQ (labelled.getTitle(), "");
    EXPECT_FALSE (getButtonStyle (labelled).iconOnly);

    juce::TextButton button;
    EXPECT_FALSE (getButtonStyle (button).chromeless);
    ButtonStyle chromeless;
    chromeless.chromeless = true;
    setButtonStyle (button, chromeless);
    EXPECT_TRUE (getButtonStyle (button).chromeless);
}
