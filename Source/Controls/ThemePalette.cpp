#include "Controls/ThemePalette.h"

namespace
{
ThemePalette makePalette()
{
    const auto& white = ThemeColours::text;
    const auto& accent = ThemeColours::accent;

    ThemePalette palette;
    palette.editorBackground = juce::Colour (0xff070707);
    palette.dialogCard = juce::Colour (0xff070707);
    palette.dialogTabBar = juce::Colour (0xff101010);
    palette.fieldBackground = juce::Colour (0xff0b0b0b);
    palette.border = juce::Colour (0xff333333);
    palette.borderHot = juce::Colour (0xff4a4a4a);
    palette.textPrimary = white;
    palette.textSecondary = white.withAlpha ((juce::uint8) 0xcc);
    palette.textDisabled = juce::Colour (0xff666666);
    palette.textMuted = juce::Colour (0xff8a8a8a);
    palette.accentPrimary = accent;
    palette.accentText = accent;
    palette.fillHot = juce::Colour (0xff1f1f1f);
    palette.accentTint = accent.withAlpha ((juce::uint8) 0x2e);
    palette.dialogBackdrop = juce::Colour (0xaa000000);
    palette.hoverInfoBackground = juce::Colour (0xff0f0f0f);
    palette.hoverInfoBorder = accent.withAlpha ((juce::uint8) 0x61);
    palette.hoverInfoText = white.withAlpha ((juce::uint8) 0xeb);
    palette.hoverInfoTitle = accent;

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
    return palette;
}
}

const ThemePalette& getThemePalette()
{
    static const ThemePalette palette = makePalette();
    return palette;
}
