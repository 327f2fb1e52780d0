#include "Controls/ThemePalette.h"

const ThemePalette& getThemePalette()
{
    static const ThemePalette palette = []
    {
        const auto& white = ThemeColours::text;
        const auto& accent = ThemeColours::accent;

        return ThemePalette{ juce::Colour (0xff070707),
                             juce::Colour (0xff070707),
                             juce::Colour (0xff101010),
                             juce::Colour (0xff242424),
                             juce::Colour (0xff0b0b0b),
                             juce::Colour (0xff070707),
                             juce::Colour (0xff0c0c0c),
                             juce::Colour (0xff222222),
                             juce::Colour (0xfff2f2f2),
                             white.withAlpha ((juce::uint8) 0xc7),
                             white.withAlpha ((juce::uint8) 0x8c),
                             juce::Colour (0xff333333),
                             juce::Colour (0xff4a4a4a),
                             white,
                             white.withAlpha ((juce::uint8) 0xcc),
                             white.withAlpha ((juce::uint8) 0x99),
                             juce::Colour (0xff666666),
                             juce::Colour (0xff8a8a8a),
                             accent,
                             accent,
                             juce::Colour (0xff070707),
                             juce::Colour (0xff1f1f1f),
                             accent.withAlpha ((juce::uint8) 0x2e),
                             juce::Colour (0xaa000000),
                             juce::Colour (0xff0f0f0f),
                             accent.withAlpha ((juce::uint8) 0x61),
                             white.withAlpha ((juce::uint8) 0xeb),
                             accent,
                             juce::Colour (0xffd32f2f) };
    }();

    return palette;
}
