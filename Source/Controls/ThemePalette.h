#pragma once

#include <juce_graphics/juce_graphics.h>

// The look's colours, each by name and each written once: the palette, the fixed ThemeColours and the ControlColours
// of single controls; a colour that serves several roles is written under one and the others name it. A colour drawn
// at a fixed strength is named with that strength, and so is the fixed strength of a control drawn faded as a whole;
// strengths that change while a control is drawn (fades, trails) are applied where it is drawn.

/** A button's outline, fill and text in one state. */
struct ButtonColours
{
    juce::Colour border;
    juce::Colour fill;
    juce::Colour text;
};

/** The process-wide colour table of the editor's panels, dialogs and text, read by name through getThemePalette(). */
struct ThemePalette
{
    juce::Colour editorBackground;
    juce::Colour dialogCard;
    juce::Colour dialogTabBar;
    juce::Colour fieldBackground;
    juce::Colour border;
    juce::Colour borderHot;
    juce::Colour textPrimary;
    juce::Colour textSecondary;
    juce::Colour textDisabled;
    juce::Colour textMuted;
    juce::Colour accentPrimary;
    juce::Colour accentText;
    juce::Colour fillHot;
    juce::Colour accentTint;
    juce::Colour dialogBackdrop;
    juce::Colour hoverInfoBackground;
    juce::Colour hoverInfoBorder;
    juce::Colour hoverInfoText;

    // The look and feel's scroll bar thumb: resting, hovered, held.
    juce::Colour scrollThumb;
    juce::Colour scrollThumbHot;
    juce::Colour scrollThumbPressed;
    // The dialogs: the message's scroll bar thumb, a field's placeholder and its outline while focused.
    juce::Colour messageScrollThumb;
    juce::Colour fieldPlaceholder;
    juce::Colour fieldFocusedOutline;
    // The hover help panel's fill, nearly opaque.
    juce::Colour hoverInfoFill;
    // The selected segment of the tooltip setting.
    juce::Colour segmentSelectedFill;
    // The preset browser's rows: the current one (plain and hovered), the selected one, the focus ring, and the
    // badge text of plain and lit rows.
    juce::Colour currentRowFill;
    juce::Colour currentRowFillHot;
    juce::Colour selectedRowFill;
    juce::Colour rowFocusOutline;
    juce::Colour rowBadgeText;
    juce::Colour rowBadgeTextLit;

    // Text buttons by state. Standard: at rest, hovered, held. Primary (and a toggled standard one): at rest or
    // hovered, and held. Destructive: at rest, toggled, hovered, held, each with its text when not toggled; a
    // toggled destructive button's text is destructiveToggledText. Any role while disabled.
    ButtonColours standardButton;
    ButtonColours standardButtonHot;
    ButtonColours standardButtonPressed;
    ButtonColours primaryButton;
    ButtonColours primaryButtonPressed;
    ButtonColours destructiveButton;
    ButtonColours destructiveButtonToggled;
    ButtonColours destructiveButtonHot;
    ButtonColours destructiveButtonPressed;
    juce::Colour destructiveToggledText;
    ButtonColours disabledButton;
};

/** Fixed colours beside the palette, read directly by the look and feel and several controls; palette members and
    control colours of the same colour name them. */
namespace ThemeColours
{
inline const juce::Colour background{ 0xff070707 };
inline const juce::Colour surface{ 0xff121212 };
// A shade above the background: the hover help's card, an unselected chip.
inline const juce::Colour raised{ 0xff0f0f0f };
inline const juce::Colour accent{ 0xff5cdcff };
inline const juce::Colour textDim{ 0xff666666 };
// Text that steps back: an unselected dialog tab, a lit scale tag.
inline const juce::Colour textMuted{ 0xff8a8a8a };
inline const juce::Colour outline{ 0xff2a2a2a };
// An outline that stands out: a hovered or held border, a scale tag.
inline const juce::Colour outlineStrong{ 0xff4a4a4a };
inline const juce::Colour text{ 0xffffffff };
}

/** The fixed colours of single controls, with the alpha they are drawn at; where a control draws one at changing
    strengths, the entry is opaque and the strength is applied where it is drawn.
*/
namespace ControlColours
{
// No fill at all: buttons without a background, the preset list's background.
inline const juce::Colour transparent{ 0x00000000 };
// Not a colour of the look: the ink of the embedded icon drawings (cmake/MivoResources.cmake), which the icon set
// replaces with the caller's colour.
inline const juce::Colour iconInk{ 0xffffffff };
// Buttons of the destructive role.
inline const juce::Colour destructive{ 0xffef4444 };
// The look and feel's scroll bar track and unselected chip.
inline const juce::Colour scrollBarTrack{ 0x8c0b0b0b };
inline const juce::Colour chipFill = ThemeColours::raised;
// The look and feel: combo box text, and the resting text of labelled chromeless buttons.
inline const juce::Colour brightText = ThemeColours::text.withAlpha ((juce::uint8) 0xe6);
// The editor's icon buttons at rest (pad tools, history, the MIDI export) and the preset name, whose text is drawn
// at half strength while it is disabled.
inline const juce::Colour iconButtonText = ThemeColours::text.withAlpha ((juce::uint8) 0xd9);
inline const juce::Colour presetNameText = ThemeColours::accent.withAlpha ((juce::uint8) 0xd9);
inline constexpr float disabledPresetNameStrength = 0.5f;
// The strength of the header's logo and of the MIDI export button while they are disabled.
inline constexpr float disabledPictureStrength = 0.4f;
// Chromeless buttons: text while pressed, hovered (labelled and not) and resting (unlabelled).
inline const juce::Colour chromelessPressedText = ThemeColours::accent.withAlpha ((juce::uint8) 0xf2);
inline const juce::Colour labelledChromelessHotText = ThemeColours::accent.withAlpha ((juce::uint8) 0xe0);
inline const juce::Colour chromelessHotText = ThemeColours::accent.withAlpha ((juce::uint8) 0xd6);
inline const juce::Colour chromelessText = ThemeColours::text.withAlpha ((juce::uint8) 0xb8);
// Popup menu items that cannot be chosen; a disabled combo box's outline and an enabled one's arrow.
inline const juce::Colour inactiveMenuText = ThemeColours::text.withAlpha ((juce::uint8) 0x4c);
inline const juce::Colour disabledComboOutline = ThemeColours::outline.darker (0.3f);
inline const juce::Colour comboArrow = ThemeColours::accent.withAlpha ((juce::uint8) 0xcc);
// Slider tracks: linear (enabled and not) and rotary.
inline const juce::Colour sliderTrack = ThemeColours::outline.withAlpha (0.6f);
inline const juce::Colour disabledSliderTrack = ThemeColours::outline.withAlpha (0.3f);
inline const juce::Colour rotaryTrack = ThemeColours::outline.withAlpha ((juce::uint8) 0x80);
// A selected chip's fill and an unselected chip's text.
inline const juce::Colour selectedChipFill = ThemeColours::accent.withAlpha ((juce::uint8) 0x24);
inline const juce::Colour chipText = ThemeColours::text.withAlpha ((juce::uint8) 0xbf);
// Panel boxes and the two-column panel header.
inline const juce::Colour panelFill{ 0x38141414 };
// The header: the logo's tint (hovered, pressed), the product name (enabled or not), the site link (resting,
// hovered, pressed, disabled) and the update badge (enabled or not).
inline const juce::Colour logoTint = ThemeColours::accent.withAlpha (0.15f);
inline const juce::Colour logoTintPressed = ThemeColours::accent.withAlpha (0.2f);
inline const juce::Colour productName = ThemeColours::text.withAlpha (0.9f);
inline const juce::Colour disabledProductName = ThemeColours::text.withAlpha (0.3f);
inline const juce::Colour siteLink = ThemeColours::accent.withAlpha ((juce::uint8) 219);
inline const juce::Colour siteLinkHot = ThemeColours::accent.withAlpha ((juce::uint8) 235);
inline const juce::Colour siteLinkPressed = ThemeColours::accent.withAlpha ((juce::uint8) 250);
inline const juce::Colour disabledSiteLink = ThemeColours::accent.withAlpha ((juce::uint8) 71);
inline const juce::Colour updateBadge{ 0xffd32f2f };
inline const juce::Colour disabledUpdateBadge = updateBadge.withAlpha ((juce::uint8) 0x59);
// The option strips' cells other than the current one: enabled, hovered or held, disabled.
inline const juce::Colour optionCell = ThemeColours::outline.withAlpha ((juce::uint8) 0x99);
inline const juce::Colour optionCellHot = optionCell.brighter (0.35f);
inline const juce::Colour disabledOptionCell = ThemeColours::outline.withAlpha ((juce::uint8) 0x4c);
// The scale button's text: chromatic, and any other scale.
inline const juce::Colour chromaticScaleText = ThemeColours::text.withAlpha (0.85f);
inline const juce::Colour scaleText = ThemeColours::accent.withAlpha (0.9f);
// The pad grid: pads outside the scale and their lock; the marks over the pads (hover label, centre dots of lit
// pads, hit flashes, root ring, notice text); the centre dots of unlit pads; the shade behind the notice.
inline const juce::Colour lockedPadFill{ 0x2e121212 };
inline const juce::Colour lockedPadOutline{ 0x852a2a2a };
inline const juce::Colour lockIcon{ 0xffa8a8a8 };
inline const juce::Colour padMark = ThemeColours::text;
inline const juce::Colour unlitPadDot{ 0x4c808080 };
inline const juce::Colour noticeShade{ 0xff000000 };
// Lit pads: a lit pad outside the scale (fill, outline), the current pad's fill, the outline of the hovered unlit
// pad and the line from the last trail pad to the travelling dot.
inline const juce::Colour litLockedPadFill = ThemeColours::accent.withAlpha ((juce::uint8) 56);
inline const juce::Colour litLockedPadOutline = ThemeColours::accent.withAlpha ((juce::uint8) 115);
inline const juce::Colour currentPadFill = ThemeColours::accent.withAlpha ((juce::uint8) 224);
inline const juce::Colour hoveredPadOutline = ThemeColours::accent.withAlpha (0.75f);
inline const juce::Colour dotTrail = ThemeColours::accent.withAlpha (0.65f);
// Marks over the pads: the hover label of a lit pad and the current pad's centre dot; the hover label of an unlit
// pad; the centre dots of the other lit pads; the root ring.
inline const juce::Colour brightPadMark = padMark.withAlpha (0.95f);
inline const juce::Colour unlitPadLabel = padMark.withAlpha (0.92f);
inline const juce::Colour litPadDot = padMark.withAlpha (0.9f);
inline const juce::Colour rootRing = padMark.withAlpha ((juce::uint8) 235);
// The preset browser's scale tags, plain and lit (current, selected or hovered row), and its stars.
inline const juce::Colour scaleTagFill{ 0xff141414 };
inline const juce::Colour scaleTagFillLit{ 0xff212121 };
inline const juce::Colour scaleTagOutline = ThemeColours::outlineStrong;
inline const juce::Colour scaleTagOutlineLit{ 0xff575757 };
inline const juce::Colour scaleTagText{ 0xff7d7d7d };
inline const juce::Colour scaleTagTextLit = ThemeColours::textMuted;
inline const juce::Colour favouriteStar{ 0xfffbbf24 };
inline const juce::Colour plainStar{ 0xff6a6a6a };
}

/** The one palette every control reads, made on first use. */
const ThemePalette& getThemePalette();
