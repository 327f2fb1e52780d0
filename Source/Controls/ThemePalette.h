#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour of the look is named here: the palette, the fixed ThemeColours and the ControlColours of single
// controls.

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

// The fixed colours of single controls, with the alpha they are drawn at; where a control draws one at changing
// strengths, the entry is opaque and the strength is applied where it is drawn.
namespace ControlColours
{
// No fill at all: buttons without a background, the preset list's background.
inline const juce::Colour transparent{ 0x00000000 };
// The ink of the embedded icon drawings (cmake/MivoResources.cmake); the icon set replaces it with the caller's.
inline const juce::Colour iconInk{ 0xffffffff };
// Buttons of the destructive role.
inline const juce::Colour destructive{ 0xffef4444 };
// The look and feel's scroll bar track and unselected chip.
inline const juce::Colour scrollBarTrack{ 0x8c0b0b0b };
inline const juce::Colour chipFill{ 0xff0f0f0f };
// Panel boxes and the two-column panel header.
inline const juce::Colour panelFill{ 0x38141414 };
// The header's update badge.
inline const juce::Colour updateBadge{ 0xffd32f2f };
// The pad grid: pads outside the scale and their lock; the marks over the pads (hover label, centre dots of lit
// pads, hit flashes, root ring, notice text); the centre dots of unlit pads; the shade behind the notice.
inline const juce::Colour lockedPadFill{ 0x2e121212 };
inline const juce::Colour lockedPadOutline{ 0x852a2a2a };
inline const juce::Colour lockIcon{ 0xffa8a8a8 };
inline const juce::Colour padMark{ 0xffffffff };
inline const juce::Colour unlitPadDot{ 0x4c808080 };
inline const juce::Colour noticeShade{ 0xff000000 };
// The preset browser's scale tags, plain and lit (current, selected or hovered row), and its stars.
inline const juce::Colour scaleTagFill{ 0xff141414 };
inline const juce::Colour scaleTagFillLit{ 0xff212121 };
inline const juce::Colour scaleTagOutline{ 0xff4a4a4a };
inline const juce::Colour scaleTagOutlineLit{ 0xff575757 };
inline const juce::Colour scaleTagText{ 0xff7d7d7d };
inline const juce::Colour scaleTagTextLit{ 0xff8a8a8a };
inline const juce::Colour favouriteStar{ 0xfffbbf24 };
inline const juce::Colour plainStar{ 0xff6a6a6a };
}

const ThemePalette& getThemePalette();
