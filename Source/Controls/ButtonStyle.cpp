/*
 * Keeps a per-button ButtonStyle in the button's property set, and maps a role and state to
 * palette colours. setButtonStyle first normalises the style: it trims the icon name, clamps the
 * sizes and gives an icon-only button a default accessibility title. It then compares the result
 * with the stored style and, only on a change, stores a fresh StyleHolder and repaints.
 * getButtonStyle reads the style back, or returns the defaults. getButtonColours picks palette
 * entries in priority order: disabled, then destructive, then primary or toggled, then standard.
 */
#include "Controls/ButtonStyle.h"

#include "Controls/ThemePalette.h"

#include <cmath>
#include <tuple>

namespace
{
// Built once, on first call, and shared by setButtonStyle and getButtonStyle so both address the
// same property key.
const juce::Identifier& styleProperty()
{
    static const juce::Identifier id{ "buttonStyle" };
    return id;
}

// The style rides in the button's property set, which owns it and goes with the button.
struct StyleHolder : juce::ReferenceCountedObject
{
    explicit StyleHolder (const ButtonStyle& styleToHold)
        : style (styleToHold)
    {
    }
    // Const: a stored style is never edited in place; a changed style replaces the whole holder.
    const ButtonStyle style;
};

// A non-finite size would poison every layout computed from it.
float limitSize (float size, float defaultSize, float lowest)
{
    // Example with the icon defaults: NaN gives 12, -5 is raised to the lowest, 2, and 20 stays
    // 20.
    return std::isfinite (size) ? juce::jmax (lowest, size) : defaultSize;
}

// Known icon names map to fixed titles. Any other name has dashes and underscores turned into
// spaces, so "arrow_up-right" gives "arrow up right". An empty name gives an empty string, which
// setButtonStyle skips.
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

    // Linear scan in table order; several icon names share one title.
    for (const auto& entry : titles)
        if (iconName == entry.iconName)
            return entry.title;

    return iconName.replaceCharacters ("-_", "  ");
}
}

bool ButtonStyle::operator== (const ButtonStyle& other) const noexcept
{
    // Every field takes part, so a field added to ButtonStyle but left out of this tie would not
    // count as a change, and setButtonStyle would not store it. Sizes compare exactly, which is
    // sound here because setButtonStyle replaces non-finite sizes before comparing.
    const auto fields = [] (const ButtonStyle& s)
    {
        return std::tie (s.role, s.icon, s.iconOnly, s.iconBeforeText, s.chromeless, s.iconFollowsTextColour,
                         s.contentRightAlign, s.iconSize, s.iconSpacing, s.fontSize);
    };
    return fields (*this) == fields (other);
}

// Disabled wins over every other state. A destructive button ranks pressed over hot over toggled,
// and a toggled one takes the destructive toggled text colour even while pressed or hot.
ButtonColours getButtonColours (ButtonRole role, bool enabled, bool highlighted, bool pressed, bool toggled)
{
    const auto& palette = getThemePalette();

    if (! enabled)
        return palette.disabledButton;

    if (role == ButtonRole::destructive)
    {
        auto colours = pressed       ? palette.destructiveButtonPressed
                       : highlighted ? palette.destructiveButtonHot
                       : toggled     ? palette.destructiveButtonToggled
                                     : palette.destructiveButton;
        if (toggled)
            colours.text = palette.destructiveToggledText;

        return colours;
    }

    // A toggled standard button is drawn as primary. Primary and toggled buttons have no hot
    // variant, so hovering changes nothing for them.
    if (role == ButtonRole::primary || toggled)
        return pressed ? palette.primaryButtonPressed : palette.primaryButton;

    if (pressed)
        return palette.standardButtonPressed;

    return highlighted ? palette.standardButtonHot : palette.standardButton;
}

void setButtonStyle (juce::Button& button, ButtonStyle style)
{
    // Fallback sizes come from a default-constructed style, so they follow the struct's
    // initialisers.
    const ButtonStyle defaults;
    style.icon = style.icon.trim();
    style.iconSize = limitSize (style.iconSize, defaults.iconSize, 2.0f);
    style.iconSpacing = limitSize (style.iconSpacing, defaults.iconSpacing, 0.0f);
    style.fontSize = limitSize (style.fontSize, defaults.fontSize, 6.0f);

    // The title is set before the equality check, so an icon-only button with an empty title gets
    // one even when its style is unchanged.
    if (style.iconOnly && button.getTitle().isEmpty())
        if (const auto title = getDefaultIconTitle (style.icon); title.isNotEmpty())
            button.setTitle (title);

    // An equal style leaves the property and the paint untouched, so repeated calls with the same
    // style cost no repaint.
    if (style == getButtonStyle (button))
        return;

    button.getProperties().set (styleProperty(), new StyleHolder (style));
    // A property set tells nobody; without this the old look stays until something else repaints the button.
    button.repaint();
}

ButtonStyle getButtonStyle (const juce::Button& button)
{
    // A missing property, or one holding some other kind of object, yields null here and the
    // defaults below.
    if (const auto* holder = dynamic_cast<const StyleHolder*> (button.getProperties()[styleProperty()].getObject()))
        return holder->style;

    return {};
}
