#pragma once

#include <juce_graphics/juce_graphics.h>

// The process-wide colour table every control reads. The order of the members is the order of the
// entries; the reservedN ones have no reader and only keep the others at their places.
struct ThemePalette
{
    static constexpr int numEntries = 29;

    juce::Colour editorBackground;
    juce::Colour dialogCard;
    juce::Colour dialogTabBar;
    juce::Colour reserved3;
    juce::Colour fieldBackground;
    juce::Colour reserved5;
    juce::Colour reserved6;
    juce::Colour reserved7;
    juce::Colour reserved8;
    juce::Colour reserved9;
    juce::Colour reserved10;
    juce::Colour border;
    juce::Colour borderHot;
    juce::Colour textPrimary;
    juce::Colour textSecondary;
    juce::Colour reserved15;
    juce::Colour textDisabled;
    juce::Colour textMuted;
    juce::Colour accentPrimary;
    juce::Colour accentText;
    juce::Colour reserved20;
    juce::Colour fillHot;
    juce::Colour accentTint;
    juce::Colour dialogBackdrop;
    juce::Colour hoverInfoBackground;
    juce::Colour hoverInfoBorder;
    juce::Colour hoverInfoText;
    juce::Colour hoverInfoTitle;
    juce::Colour reserved28;
};

static_assert (sizeof (ThemePalette) == ThemePalette::numEntries * sizeof (juce::Colour));

// Fixed colours beside the palette, read directly by the look and feel and several controls.
namespace ThemeColours
{
inline const juce::Colour background{ 0xff070707 };
inline const juce::Colour surface{ 0xff121212 };
inline const juce::Colour accent{ 0xff5cdcff };
inline const juce::Colour textDim{ 0xff666666 };
inline const juce::Colour outline{ 0xff2a2a2a };
inline const juce::Colour text{ 0xffffffff };
}

const ThemePalette& getThemePalette();
