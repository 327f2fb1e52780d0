#include "Controls/ButtonStyle.h"

#include "Controls/ThemePalette.h"

#include <cmath>

const juce::Identifier& buttonIconProperty()
{
    static const juce::Identifier id{ "buttonIcon" };
    return id;
}

const juce::Identifier& buttonIconOnlyProperty()
{
    static const juce::Identifier id{ "buttonIconOnly" };
    return id;
}

const juce::Identifier& buttonIconBeforeTextProperty()
{
    static const juce::Identifier id{ "buttonIconBeforeText" };
    return id;
}

const juce::Identifier& buttonIconChromelessProperty()
{
    static const juce::Identifier id{ "buttonIconChromeless" };
    return id;
}

const juce::Identifier& buttonIconSizeProperty()
{
    static const juce::Identifier id{ "buttonIconSize" };
    return id;
}

const juce::Identifier& buttonIconSpacingProperty()
{
    static const juce::Identifier id{ "buttonIconSpacing" };
    return id;
}

const juce::Identifier& buttonFontSizeProperty()
{
    static const juce::Identifier id{ "buttonFontSize" };
    return id;
}

const juce::Identifier& buttonContentRightAlignProperty()
{
    static const juce::Identifier id{ "buttonContentRightAlign" };
    return id;
}

const juce::Identifier& buttonIconFollowsTextColourProperty()
{
    static const juce::Identifier id{ "buttonIconFollowsTextColour" };
    return id;
}

namespace
{
float getButtonNumber (const juce::Button& button, const juce::Identifier& key, float defaultValue, float lowest)
{
    const auto* value = button.getProperties().getVarPointer (key);

    if (value == nullptr)
        return defaultValue;

    double number;

    if (value->isInt() || value->isInt64() || value->isDouble())
        number = static_cast<double> (*value);
    else if (value->isString())
        number = value->toString().getDoubleValue();
    else
        return defaultValue;

    // A non-finite size would poison every layout computed from it.
    if (! std::isfinite (number))
        return defaultValue;

    return juce::jmax (lowest, static_cast<float> (number));
}

juce::String getDefaultIconTitle (const juce::String& iconName)
{
    struct NamedTitle
    {
        const char* iconName;
        const char* title;
    };

    static constexpr NamedTitle titles[] = {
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
    };

    for (const auto& entry : titles)
        if (iconName == entry.iconName)
            return entry.title;

    return iconName.replaceCharacters ("-_", "  ");
}
}

bool getButtonFlag (const juce::Button& button, const juce::Identifier& key, bool defaultValue)
{
    const auto* value = button.getProperties().getVarPointer (key);

    if (value == nullptr)
        return defaultValue;

    if (value->isBool() || value->isInt() || value->isInt64() || value->isDouble())
        return static_cast<bool> (*value);

    if (value->isString())
    {
        const auto text = value->toString().trim().toLowerCase();
        return text == "true" || text == "1" || text == "yes";
    }

    return defaultValue;
}

juce::String getButtonIconName (const juce::Button& button)
{
    return button.getProperties()[buttonIconProperty()].toString().trim();
}

float getButtonIconSize (const juce::Button& button)
{
    return getButtonNumber (button, buttonIconSizeProperty(), 12.0f, 2.0f);
}

float getButtonIconSpacing (const juce::Button& button)
{
    return getButtonNumber (button, buttonIconSpacingProperty(), 4.0f, 0.0f);
}

float getButtonFontSize (const juce::Button& button)
{
    return getButtonNumber (button, buttonFontSizeProperty(), 13.0f, 6.0f);
}

ButtonRole getButtonRole (const juce::Button& button)
{
    static const juce::Identifier roleProperty{ "buttonRole" };
    const auto role = button.getProperties()[roleProperty].toString().toLowerCase();

    if (role == "primary")
        return ButtonRole::primary;

    if (role == "destructive")
        return ButtonRole::destructive;

    return ButtonRole::standard;
}

ButtonColours getButtonColours (ButtonRole role, bool enabled, bool highlighted, bool pressed, bool toggled)
{
    const auto& palette = getThemePalette();
    const auto alpha = [] (juce::Colour colour, int byte)
    { return colour.withAlpha (static_cast<juce::uint8> (byte)); };

    if (! enabled)
        return { alpha (palette.border, 0x8c), alpha (palette.dialogCard, 0x0f), palette.textDisabled };

    if (role == ButtonRole::destructive)
    {
        const auto& red = ControlColours::destructive;
        const auto text = toggled ? alpha (red, 0xf2) : alpha (palette.textPrimary, 0xeb);

        if (pressed)
            return { alpha (red, 0xe6), alpha (red, 0x2e), text };

        if (highlighted)
            return { alpha (red, 0xbf), alpha (red, 0x1f), text };

        return { alpha (red, 0x8c), alpha (red, toggled ? 0x33 : 0x0d), text };
    }

    if (role == ButtonRole::primary || toggled)
    {
        if (pressed)
            return { palette.accentPrimary, alpha (palette.accentPrimary, 0x47), alpha (palette.accentText, 0xfa) };

        return { alpha (palette.accentPrimary, 0xf2), alpha (palette.accentPrimary, 0x33),
                 alpha (palette.accentText, 0xfa) };
    }

    if (pressed)
        return { palette.borderHot, palette.fillHot, alpha (palette.textPrimary, 0xfa) };

    if (highlighted)
        return { palette.borderHot, alpha (palette.fillHot, 0xa6), alpha (palette.textPrimary, 0xf2) };

    return { palette.border, ControlColours::transparent, alpha (palette.textPrimary, 0xe6) };
}

void setButtonIcon (juce::Button& button, const juce::String& iconName, bool iconOnly, bool iconBeforeText)
{
    auto& properties = button.getProperties();
    auto changed = properties.set (buttonIconProperty(), iconName);
    changed = properties.set (buttonIconOnlyProperty(), iconOnly) || changed;
    changed = properties.set (buttonIconBeforeTextProperty(), iconBeforeText) || changed;

    if (iconOnly && button.getTitle().isEmpty())
        if (const auto title = getDefaultIconTitle (iconName); title.isNotEmpty())
            button.setTitle (title);

    // A property set tells nobody; without this the old icon stays until something else repaints the button.
    if (changed)
        button.repaint();
}

void setButtonChromeless (juce::Button& button)
{
    button.getProperties().set (buttonIconChromelessProperty(), true);
}

void setButtonIconSize (juce::Button& button, float size)
{
    button.getProperties().set (buttonIconSizeProperty(), std::isfinite (size) ? juce::jmax (size, 2.0f) : 12.0f);
}

void setButtonIconFollowsTextColour (juce::Button& button)
{
    button.getProperties().set (buttonIconFollowsTextColourProperty(), true);
}
