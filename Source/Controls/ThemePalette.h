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
extern const juce::Colour background;
extern const juce::Colour surface;
// A shade above the background: the hover help's card, an unselected chip.
extern const juce::Colour raised;
extern const juce::Colour accent;
extern const juce::Colour textDim;
// Text that steps back: an unselected dialog tab, a lit scale tag.
extern const juce::Colour textMuted;
extern const juce::Colour outline;
// An outline that stands out: a hovered or held border, a scale tag.
extern const juce::Colour outlineStrong;
extern const juce::Colour text;
}

/** The fixed colours of single controls, with the alpha they are drawn at; where a control draws one at changing
    strengths, the entry is opaque and the strength is applied where it is drawn.
*/
namespace ControlColours
{
// No fill at all: buttons without a background, the preset list's background.
extern const juce::Colour transparent;
// Not a colour of the look: the ink of the embedded icon drawings (cmake/MivoResources.cmake), which the icon set
// replaces with the caller's colour.
extern const juce::Colour iconInk;
// Buttons of the destructive role.
extern const juce::Colour destructive;
// The look and feel's scroll bar track and unselected chip.
extern const juce::Colour scrollBarTrack;
extern const juce::Colour chipFill;
// The look and feel: combo box text, and the resting text of labelled chromeless buttons.
extern const juce::Colour brightText;
// The editor's icon buttons at rest (pad tools, history, the MIDI export) and the preset name, whose text is drawn
// at half strength while it is disabled.
extern const juce::Colour iconButtonText;
extern const juce::Colour presetNameText;
inline constexpr float disabledPresetNameStrength = 0.5f;
// The strength of the header's logo and of the MIDI export button while they are disabled.
inline constexpr float disabledPictureStrength = 0.4f;
// Chromeless buttons: text while pressed, hovered (labelled and not) and resting (unlabelled).
extern const juce::Colour chromelessPressedText;
extern const juce::Colour labelledChromelessHotText;
extern const juce::Colour chromelessHotText;
extern const juce::Colour chromelessText;
// Popup menu items that cannot be chosen; a disabled combo box's outline and an enabled one's arrow.
extern const juce::Colour inactiveMenuText;
extern const juce::Colour disabledComboOutline;
extern const juce::Colour comboArrow;
// Slider tracks: linear (enabled and not) and rotary.
extern const juce::Colour sliderTrack;
extern const juce::Colour disabledSliderTrack;
extern const juce::Colour rotaryTrack;
// A selected chip's fill and an unselected chip's text.
extern const juce::Colour selectedChipFill;
extern const juce::Colour chipText;
// Panel boxes and the two-column panel header.
extern const juce::Colour panelFill;
// The header: the logo's tint (hovered, pressed), the product name (enabled or not), the site link (resting,
// hovered, pressed, disabled) and the update badge (enabled or not).
extern const juce::Colour logoTint;
extern const juce::Colour logoTintPressed;
extern const juce::Colour productName;
extern const juce::Colour disabledProductName;
extern const juce::Colour siteLink;
extern const juce::Colour siteLinkHot;
extern const juce::Colour siteLinkPressed;
extern const juce::Colour disabledSiteLink;
extern const juce::Colour updateBadge;
extern const juce::Colour disabledUpdateBadge;
// The option strips' cells other than the current one: enabled, hovered or held, disabled.
extern const juce::Colour optionCell;
extern const juce::Colour optionCellHot;
extern const juce::Colour disabledOptionCell;
// The scale button's text: chromatic, and any other scale.
extern const juce::Colour chromaticScaleText;
extern const juce::Colour scaleText;
// The pad grid: pads outside the scale and their lock; the marks over the pads (hover label, centre dots of lit
// pads, hit flashes, root ring, notice text); the centre dots of unlit pads; the shade behind the notice.
extern const juce::Colour lockedPadFill;
extern const juce::Colour lockedPadOutline;
extern const juce::Colour lockIcon;
extern const juce::Colour padMark;
extern const juce::Colour unlitPadDot;
extern const juce::Colour noticeShade;
// Lit pads: a lit pad outside the scale (fill, outline), the current pad's fill, the outline of the hovered unlit
// pad and the line from the last trail pad to the travelling dot.
extern const juce::Colour litLockedPadFill;
extern const juce::Colour litLockedPadOutline;
extern const juce::Colour currentPadFill;
extern const juce::Colour hoveredPadOutline;
extern const juce::Colour dotTrail;
// Marks over the pads: the hover label of a lit pad and the current pad's centre dot; the hover label of an unlit
// pad; the centre dots of the other lit pads; the root ring.
extern const juce::Colour brightPadMark;
extern const juce::Colour unlitPadLabel;
extern const juce::Colour litPadDot;
extern const juce::Colour rootRing;
// The preset browser's scale tags, plain and lit (current, selected or hovered row), and its stars.
extern const juce::Colour scaleTagFill;
extern const juce::Colour scaleTagFillLit;
extern const juce::Colour scaleTagOutline;
extern const juce::Colour scaleTagOutlineLit;
extern const juce::Colour scaleTagText;
extern const juce::Colour scaleTagTextLit;
extern const juce::Colour favouriteStar;
extern const juce::Colour plainStar;
}

/** The one palette every control reads, made on first use. */
const ThemePalette& getThemePalette();
