/*
 * Defines the fixed colour constants and builds the one shared ThemePalette from them.
 * ThemeColours holds the base colours, and ControlColours holds per-control colours, many of them
 * base colours with another alpha or brightness. makePalette fills the palette's base fields
 * first, then fields derived from those, then the button colours. getThemePalette builds the
 * palette on its first call and returns the same object on every later call.
 */
#include "Controls/ThemePalette.h"

// Defined here, in one unit, in the header's order: each colour is made after those it is made from, which
// inline variables of a header do not promise across units.
namespace ThemeColours
{
// The base colours; the ControlColours and palette entries defined below read them, so these must
// stay first in this unit.
const juce::Colour background{ 0xff070707 };
const juce::Colour surface{ 0xff121212 };
const juce::Colour raised{ 0xff0f0f0f };
const juce::Colour accent{ 0xff5cdcff };
const juce::Colour textDim{ 0xff666666 };
const juce::Colour textMuted{ 0xff8a8a8a };
const juce::Colour outline{ 0xff2a2a2a };
const juce::Colour outlineStrong{ 0xff4a4a4a };
const juce::Colour text{ 0xffffffff };
}

namespace ControlColours
{
// Colours for particular controls. An entry built from another entry must come after it in this
// list, as with updateBadge, optionCell and padMark below.
const juce::Colour transparent{ 0x00000000 };
const juce::Colour iconInk{ 0xffffffff };
const juce::Colour destructive{ 0xffef4444 };
const juce::Colour scrollBarTrack{ 0x8c0b0b0b };
const juce::Colour chipFill = ThemeColours::raised;
const juce::Colour brightText = ThemeColours::text.withAlpha ((juce::uint8) 0xe6);
const juce::Colour iconButtonText = ThemeColours::text.withAlpha ((juce::uint8) 0xd9);
const juce::Colour presetNameText = ThemeColours::accent.withAlpha ((juce::uint8) 0xd9);
const juce::Colour chromelessPressedText = ThemeColours::accent.withAlpha ((juce::uint8) 0xf2);
const juce::Colour labelledChromelessHotText = ThemeColours::accent.withAlpha ((juce::uint8) 0xe0);
const juce::Colour chromelessHotText = ThemeColours::accent.withAlpha ((juce::uint8) 0xd6);
const juce::Colour chromelessText = ThemeColours::text.withAlpha ((juce::uint8) 0xb8);
const juce::Colour inactiveMenuText = ThemeColours::text.withAlpha ((juce::uint8) 0x4c);
const juce::Colour disabledComboOutline = ThemeColours::outline.darker (0.3f);
const juce::Colour comboArrow = ThemeColours::accent.withAlpha ((juce::uint8) 0xcc);
const juce::Colour sliderTrack = ThemeColours::outline.withAlpha (0.6f);
const juce::Colour disabledSliderTrack = ThemeColours::outline.withAlpha (0.3f);
const juce::Colour rotaryTrack = ThemeColours::outline.withAlpha ((juce::uint8) 0x80);
const juce::Colour selectedChipFill = ThemeColours::accent.withAlpha ((juce::uint8) 0x24);
const juce::Colour chipText = ThemeColours::text.withAlpha ((juce::uint8) 0xbf);
const juce::Colour panelFill{ 0x38141414 };
const juce::Colour logoTint = ThemeColours::accent.withAlpha (0.15f);
const juce::Colour logoTintPressed = ThemeColours::accent.withAlpha (0.2f);
const juce::Colour productName = ThemeColours::text.withAlpha (0.9f);
const juce::Colour disabledProductName = ThemeColours::text.withAlpha (0.3f);
const juce::Colour siteLink = ThemeColours::accent.withAlpha ((juce::uint8) 219);
const juce::Colour siteLinkHot = ThemeColours::accent.withAlpha ((juce::uint8) 235);
const juce::Colour siteLinkPressed = ThemeColours::accent.withAlpha ((juce::uint8) 250);
const juce::Colour disabledSiteLink = ThemeColours::accent.withAlpha ((juce::uint8) 71);
const juce::Colour updateBadge{ 0xffd32f2f };
// Reads updateBadge from the line above, which is already constructed because both are in this
// unit, in this order.
const juce::Colour disabledUpdateBadge = updateBadge.withAlpha ((juce::uint8) 0x59);
const juce::Colour optionCell = ThemeColours::outline.withAlpha ((juce::uint8) 0x99);
// Built from optionCell, so it must stay after it.
const juce::Colour optionCellHot = optionCell.brighter (0.35f);
const juce::Colour disabledOptionCell = ThemeColours::outline.withAlpha ((juce::uint8) 0x4c);
const juce::Colour chromaticScaleText = ThemeColours::text.withAlpha (0.85f);
const juce::Colour scaleText = ThemeColours::accent.withAlpha (0.9f);
const juce::Colour lockedPadFill{ 0x2e121212 };
const juce::Colour lockedPadOutline{ 0x852a2a2a };
const juce::Colour lockIcon{ 0xffa8a8a8 };
const juce::Colour padMark = ThemeColours::text;
const juce::Colour unlitPadDot{ 0x4c808080 };
const juce::Colour noticeShade{ 0xff000000 };
const juce::Colour litLockedPadFill = ThemeColours::accent.withAlpha ((juce::uint8) 56);
const juce::Colour litLockedPadOutline = ThemeColours::accent.withAlpha ((juce::uint8) 115);
const juce::Colour currentPadFill = ThemeColours::accent.withAlpha ((juce::uint8) 224);
const juce::Colour hoveredPadOutline = ThemeColours::accent.withAlpha (0.75f);
const juce::Colour dotTrail = ThemeColours::accent.withAlpha (0.65f);
// These four are padMark with other alphas, so they depend on padMark being defined earlier.
const juce::Colour brightPadMark = padMark.withAlpha (0.95f);
const juce::Colour unlitPadLabel = padMark.withAlpha (0.92f);
const juce::Colour litPadDot = padMark.withAlpha (0.9f);
const juce::Colour rootRing = padMark.withAlpha ((juce::uint8) 235);
const juce::Colour scaleTagFill{ 0xff141414 };
const juce::Colour scaleTagFillLit{ 0xff212121 };
const juce::Colour scaleTagOutline = ThemeColours::outlineStrong;
const juce::Colour scaleTagOutlineLit{ 0xff575757 };
const juce::Colour scaleTagText{ 0xff7d7d7d };
const juce::Colour scaleTagTextLit = ThemeColours::textMuted;
const juce::Colour favouriteStar{ 0xfffbbf24 };
const juce::Colour plainStar{ 0xff6a6a6a };
}

namespace
{
// The uint8 cast picks the byte overload of withAlpha; a plain int would be ambiguous between that
// overload and the float one, which takes 0 to 1.
juce::Colour withAlphaByte (juce::Colour colour, int byte)
{
    return colour.withAlpha (static_cast<juce::uint8> (byte));
}

// Reads textPrimary, accentText, border, borderHot, fillHot, accentPrimary, dialogCard and
// textDisabled from the palette, so it must run after makePalette has set them. Each button entry
// is brace-initialised with three colours in the order of its type's members.
void addButtonColours (ThemePalette& palette)
{
    const auto& red = ControlColours::destructive;
    const auto text = withAlphaByte (palette.textPrimary, 0xe6);
    const auto hotText = withAlphaByte (palette.textPrimary, 0xf2);
    const auto pressedText = withAlphaByte (palette.textPrimary, 0xfa);
    const auto destructiveText = withAlphaByte (palette.textPrimary, 0xeb);
    const auto accentText = withAlphaByte (palette.accentText, 0xfa);

    // The standard button has no fill at rest; the fill appears only in the hot and pressed
    // states.
    palette.standardButton = { palette.border, ControlColours::transparent, text };
    palette.standardButtonHot = { palette.borderHot, withAlphaByte (palette.fillHot, 0xa6), hotText };
    palette.standardButtonPressed = { palette.borderHot, palette.fillHot, pressedText };
    palette.primaryButton = { withAlphaByte (palette.accentPrimary, 0xf2), withAlphaByte (palette.accentPrimary, 0x33),
                              accentText };
    palette.primaryButtonPressed = { palette.accentPrimary, withAlphaByte (palette.accentPrimary, 0x47), accentText };
    palette.destructiveButton = { withAlphaByte (red, 0x8c), withAlphaByte (red, 0x0d), destructiveText };
    palette.destructiveButtonToggled = { withAlphaByte (red, 0x8c), withAlphaByte (red, 0x33), destructiveText };
    palette.destructiveButtonHot = { withAlphaByte (red, 0xbf), withAlphaByte (red, 0x1f), destructiveText };
    palette.destructiveButtonPressed = { withAlphaByte (red, 0xe6), withAlphaByte (red, 0x2e), destructiveText };
    palette.destructiveToggledText = withAlphaByte (red, 0xf2);
    palette.disabledButton = { withAlphaByte (palette.border, 0x8c), withAlphaByte (palette.dialogCard, 0x0f),
                               palette.textDisabled };
}

// Sets the base fields first, then the fields computed from them; reordering the two blocks would
// derive colours from default-constructed values.
ThemePalette makePalette()
{
    const auto& white = ThemeColours::text;
    const auto& accent = ThemeColours::accent;

    ThemePalette palette;
    palette.editorBackground = ThemeColours::background;
    palette.dialogCard = ThemeColours::background;
    palette.dialogTabBar = juce::Colour (0xff101010);
    palette.fieldBackground = juce::Colour (0xff0b0b0b);
    palette.border = juce::Colour (0xff333333);
    palette.borderHot = ThemeColours::outlineStrong;
    palette.textPrimary = white;
    palette.textSecondary = white.withAlpha ((juce::uint8) 0xcc);
    palette.textDisabled = ThemeColours::textDim;
    palette.textMuted = ThemeColours::textMuted;
    palette.accentPrimary = accent;
    palette.accentText = accent;
    palette.fillHot = juce::Colour (0xff1f1f1f);
    palette.accentTint = accent.withAlpha ((juce::uint8) 0x2e);
    palette.dialogBackdrop = juce::Colour (0xaa000000);
    palette.hoverInfoBackground = ThemeColours::raised;
    palette.hoverInfoBorder = accent.withAlpha ((juce::uint8) 0x61);
    palette.hoverInfoText = white.withAlpha ((juce::uint8) 0xeb);

    // Each colour from here on is read back from a palette field set above, not from ThemeColours.
    palette.scrollThumb = palette.border.withAlpha (0.4f);
    palette.scrollThumbHot = palette.borderHot.withAlpha (0.5f);
    palette.scrollThumbPressed = palette.borderHot.withAlpha (0.6f);
    palette.messageScrollThumb = palette.accentPrimary.withAlpha ((juce::uint8) 140);
    palette.fieldPlaceholder = palette.textSecondary.withAlpha ((juce::uint8) 102);
    palette.fieldFocusedOutline = palette.accentPrimary.withAlpha ((juce::uint8) 153);
    palette.hoverInfoFill = palette.hoverInfoBackground.withAlpha ((juce::uint8) 250);
    palette.segmentSelectedFill = palette.accentPrimary.withAlpha ((juce::uint8) 36);
    palette.currentRowFill = palette.accentTint.withAlpha ((juce::uint8) 173);
    palette.currentRowFillHot = palette.accentTint.withAlpha ((juce::uint8) 214);
    palette.selectedRowFill = palette.accentTint.withAlpha ((juce::uint8) 115);
    palette.rowFocusOutline = palette.accentText.withAlpha ((juce::uint8) 204);
    palette.rowBadgeText = palette.textPrimary.withAlpha ((juce::uint8) 153);
    palette.rowBadgeTextLit = palette.textPrimary.withAlpha ((juce::uint8) 209);
    // Comes last because it reads the fields set above.
    addButtonColours (palette);
    return palette;
}
}

// The function-local static is built once, on first use, and C++ makes that build safe when
// threads race to it. The reference stays valid for the life of the program.
const ThemePalette& getThemePalette()
{
    static const ThemePalette palette = makePalette();
    return palette;
}
