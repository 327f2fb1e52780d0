#include "Controls/ThemePalette.h"

namespace
{
juce::Colour withAlphaByte (juce::Colour colour, int byte)
{
    return colour.withAlpha (static_cast<juce::uint8> (byte));
}

void addButtonColours (ThemePalette& palette)
{
    const auto& red = ControlColours::destructive;
    const auto text = withAlphaByte (palette.textPrimary, 0xe6);
    const auto hotText = withAlphaByte (palette.textPrimary, 0xf2);
    const auto pressedText = withAlphaByte (palette.textPrimary, 0xfa);
    const auto destructiveText = withAlphaByte (palette.textPrimary, 0xeb);
    const auto accentText = withAlphaByte (palette.accentText, 0xfa);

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
    addButtonColours (palette);
    return palette;
}
}

const ThemePalette& getThemePalette()
{
    static const ThemePalette palette = makePalette();
    return palette;
}
