#include "Controls/ButtonStyle.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier roleKey{ "buttonRole" };

juce::String describe (const juce::var& value)
{
    if (value.isVoid())
        return "missing";

    return (value.isString() ? "text '" : "value '") + value.toString() + "'";
}

// A button whose key holds value, or lacks the key when value is void.
std::unique_ptr<juce::TextButton> buttonWith (const juce::Identifier& key, const juce::var& value)
{
    auto button = std::make_unique<juce::TextButton>();

    if (! value.isVoid())
        button->getProperties().set (key, value);

    return button;
}
}

TEST (ButtonStyle, FlagsReadBoolsNumbersAndYesTexts)
{
    struct Case
    {
        juce::var value;
        bool defaultValue;
        bool expected;
    };

    const Case cases[] = {
        { true, false, true },
        { false, true, false },
        { 0, true, false },
        { 2, false, true },
        { juce::var (juce::int64 (1) << 40), false, true },
        { 0.5, false, true },
        { 0.0, true, false },
        { "  YES  ", false, true },
        { "True", false, true },
        { "1", false, true },
        { "on", true, false },
        { "", true, false },
        { juce::var(), true, true },
        { juce::var(), false, false },
        { juce::var (juce::Array<juce::var>{ 1 }), true, true },
        { juce::var (juce::Array<juce::var>{ 1 }), false, false },
    };

    for (const auto& c : cases)
    {
        const auto button = buttonWith (buttonIconOnlyProperty(), c.value);
        EXPECT_EQ (getButtonFlag (*button, buttonIconOnlyProperty(), c.defaultValue), c.expected)
            << describe (c.value) << ", default " << c.defaultValue;
    }
}

TEST (ButtonStyle, NumbersKeepTheirLowerLimitsAndDefaults)
{
    using Reader = float (*) (const juce::Button&);

    struct Case
    {
        const juce::Identifier& key;
        Reader reader;
        juce::var value;
        float expected;
    };

    const Case cases[] = {
        { buttonIconSizeProperty(), getButtonIconSize, juce::var(), 12.0f },
        { buttonIconSizeProperty(), getButtonIconSize, 1, 2.0f },
        { buttonIconSizeProperty(), getButtonIconSize, "7.5", 7.5f },
        { buttonIconSizeProperty(), getButtonIconSize, 16.25, 16.25f },
        { buttonIconSizeProperty(), getButtonIconSize, true, 12.0f },
        { buttonIconSizeProperty(), getButtonIconSize, "abc", 2.0f },
        { buttonIconSizeProperty(), getButtonIconSize, std::numeric_limits<double>::quiet_NaN(), 12.0f },
        { buttonIconSpacingProperty(), getButtonIconSpacing, juce::var(), 4.0f },
        { buttonIconSpacingProperty(), getButtonIconSpacing, -3, 0.0f },
        { buttonIconSpacingProperty(), getButtonIconSpacing, " 6 ", 6.0f },
        { buttonFontSizeProperty(), getButtonFontSize, juce::var(), 13.0f },
        { buttonFontSizeProperty(), getButtonFontSize, 4.0, 6.0f },
        { buttonFontSizeProperty(), getButtonFontSize, juce::int64 (20), 20.0f },
        { buttonFontSizeProperty(), getButtonFontSize, false, 13.0f },
    };

    for (const auto& c : cases)
    {
        const auto button = buttonWith (c.key, c.value);
        EXPECT_FLOAT_EQ (c.reader (*button), c.expected) << c.key.toString() << " " << describe (c.value);
    }
}

TEST (ButtonStyle, RoleIsCaseBlindButNotTrimmed)
{
    struct Case
    {
        juce::var value;
        ButtonRole expected;
    };

    const Case cases[] = {
        { juce::var(), ButtonRole::standard },
        { "primary", ButtonRole::primary },
        { "Primary", ButtonRole::primary },
        { " primary", ButtonRole::standard },
        { "destructive", ButtonRole::destructive },
        { "DESTRUCTIVE", ButtonRole::destructive },
        { "standard", ButtonRole::standard },
        { "danger", ButtonRole::standard },
        { 1, ButtonRole::standard },
    };

    for (const auto& c : cases)
    {
        const auto button = buttonWith (roleKey, c.value);
        EXPECT_EQ (getButtonRole (*button), c.expected) << describe (c.value);
    }
}

TEST (ButtonStyle, IconNameIsTrimmed)
{
    EXPECT_EQ (getButtonIconName (*buttonWith (buttonIconProperty(), "  save \t")), "save");
    EXPECT_EQ (getButtonIconName (*buttonWith (buttonIconProperty(), juce::var())), "");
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
        setButtonIcon (button, c.icon, true, true);
        EXPECT_EQ (button.getTitle(), c.title) << "icon '" << c.icon << "'";
    }
}

TEST (ButtonStyle, SetButtonIconStoresItsFlagsAndLeavesTitlesAlone)
{
    juce::TextButton titled;
    titled.setTitle ("Remove preset");
    setButtonIcon (titled, "trash-2", true, false);
    EXPECT_EQ (titled.getTitle(), "Remove preset");
    EXPECT_EQ (getButtonIconName (titled), "trash-2");
    EXPECT_TRUE (getButtonFlag (titled, buttonIconOnlyProperty(), false));
    EXPECT_FALSE (getButtonFlag (titled, buttonIconBeforeTextProperty(), true));

    juce::TextButton labelled ("Save");
    setButtonIcon (labelled, "save", false, true);
    EXPECT_EQ (labelled.getTitle(), "");
    EXPECT_FALSE (getButtonFlag (labelled, buttonIconOnlyProperty(), true));
}

TEST (ButtonStyle, SettersForChromelessAndIconSize)
{
    juce::TextButton button;
    EXPECT_FALSE (getButtonFlag (button, buttonIconChromelessProperty(), false));
    setButtonChromeless (button);
    EXPECT_TRUE (getButtonFlag (button, buttonIconChromelessProperty(), false));

    for (const auto& [size, expected] : { std::pair{ 16.0f, 16.0f },
                                          { 0.5f, 2.0f },
                                          { -4.0f, 2.0f },
                                          { std::numeric_limits<float>::infinity(), 12.0f } })
    {
        setButtonIconSize (button, size);
        EXPECT_FLOAT_EQ (getButtonIconSize (button), expected) << size;
    }
}
