#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How CustomLookAndFeel draws a text button is decided by properties in the button's property set:
// an icon, icon-only, icon position, chromeless, sizes, right alignment and a role.

enum class ButtonRole
{
    standard = 0,
    primary = 1,
    destructive = 2
};

struct ButtonColours
{
    juce::Colour border;
    juce::Colour fill;
    juce::Colour text;
};

const juce::Identifier& buttonIconProperty();
const juce::Identifier& buttonIconOnlyProperty();
const juce::Identifier& buttonIconBeforeTextProperty();
const juce::Identifier& buttonIconChromelessProperty();
const juce::Identifier& buttonIconSizeProperty();
const juce::Identifier& buttonIconSpacingProperty();
const juce::Identifier& buttonFontSizeProperty();
const juce::Identifier& buttonContentRightAlignProperty();
const juce::Identifier& buttonIconFollowsTextColourProperty();

// A bool or number counts by its truth; a text is true when it reads "true", "1" or "yes" in any case
// and with any surrounding white space; a missing property or any other kind gives defaultValue.
bool getButtonFlag (const juce::Button& button, const juce::Identifier& key, bool defaultValue);

juce::String getButtonIconName (const juce::Button& button);
float getButtonIconSize (const juce::Button& button);
float getButtonIconSpacing (const juce::Button& button);
float getButtonFontSize (const juce::Button& button);
ButtonRole getButtonRole (const juce::Button& button);

ButtonColours getButtonColours (ButtonRole role, bool enabled, bool highlighted, bool pressed, bool toggled);

// Also gives an icon-only button without an accessibility title a title derived from the icon.
void setButtonIcon (juce::Button& button, const juce::String& iconName, bool iconOnly, bool iconBeforeText);
void setButtonChromeless (juce::Button& button);
void setButtonIconSize (juce::Button& button, float size);
// A chromeless icon-only button whose icon at rest takes its TextButton::textColourOffId instead of white, so a
// state its owner shows through that colour is seen.
void setButtonIconFollowsTextColour (juce::Button& button);
