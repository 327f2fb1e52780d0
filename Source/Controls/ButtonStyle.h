#pragma once

#include "Controls/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

enum class ButtonRole
{
    standard = 0,
    primary = 1,
    destructive = 2
};

/** How CustomLookAndFeel draws a text button: its icon and where it goes, its chrome, sizes and role.
    A button that was never given one is drawn with the defaults. */
struct ButtonStyle
{
    ButtonRole role = ButtonRole::standard;
    juce::String icon;
    bool iconOnly = false;
    bool iconBeforeText = true;
    bool chromeless = false;
    // A chromeless icon-only button's icon at rest takes its TextButton::textColourOffId instead of white, so a
    // state its owner shows through that colour is seen.
    bool iconFollowsTextColour = false;
    bool contentRightAlign = false;
    float iconSize = 12.0f;
    float iconSpacing = 4.0f;
    float fontSize = 13.0f;

    bool operator== (const ButtonStyle& other) const noexcept;
    bool operator!= (const ButtonStyle& other) const noexcept { return ! operator== (other); }
};

/** Gives the button its style and repaints it when that changed. The icon name is trimmed; a size below its
    lowest (icon 2, spacing 0, font 6) is raised to it and a non-finite one takes the default. An icon-only
    button without an accessibility title gets a title derived from the icon. */
void setButtonStyle (juce::Button& button, ButtonStyle style);

/** The style the button was last given, or the defaults. */
ButtonStyle getButtonStyle (const juce::Button& button);

/** The palette's colours for a button of this role in this state. */
ButtonColours getButtonColours (ButtonRole role, bool enabled, bool highlighted, bool pressed, bool toggled);
