/*
 * Checks how the preset-name label shortens a long name that ends in its edit mark. The fixture
 * sets the label up, and each test sets a text, then reads back both the stored text and the text
 * the label shows. glyphsKept lays a string out with JUCE's fitted-text routine, using the label's
 * own font, area, justification and minimum scale. That tells the tests whether the shown text
 * would be curtailed once painted.
 */
#include "Controls/PresetNameLabel.h"
#include "Controls/MonoFont.h"

#include <gtest/gtest.h>

namespace
{
// The label as the editor's preset row has it: 86 x 20, the monospace font at 10 px, squeezed to 0.75 at most.
struct PresetNameLabelTest : ::testing::Test
{
    PresetNameLabelTest()
    {
        label.setFont (getMonoFont (10.0f, false));
        // Fitted text may squeeze a line to three quarters of its width before it drops glyphs, so
        // glyphsKept judges fit the same way the label paints.
        label.setMinimumHorizontalScale (0.75f);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (0, 0, 86, 20);
    }

    // What JUCE's fitted text leaves of a text in the label's area: fewer glyphs when it had to curtail it.
    int glyphsKept (const juce::String& text) const
    {
        juce::GlyphArrangement glyphs;
        // The border is taken off the local bounds so the layout area is the one the label draws
        // its text in.
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
        // One line only: a text that does not fit is curtailed rather than wrapped, and that is
        // what lowers the glyph count.
        glyphs.addFittedText (label.getFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              label.getJustificationType(), 1, label.getMinimumHorizontalScale());
        return glyphs.getNumGlyphs();
    }

    // The second argument is the edit mark that the label keeps whole at the end while it shortens
    // what comes before it.
    PresetNameLabel label{ "presetLabel", " (edited)" };
};
}

TEST_F (PresetNameLabelTest, ALongNameIsShortenedBeforeTheMarkAndEveryShownGlyphFits)
{
    struct Case
    {
        const char* text;
        const char* shownStart;
    };

    const Case cases[] = {
        { "Sparse Signals (edited)", "Sparse Sig" },
        { "Midnight Harbour Lights (edited)", "Midnight" },
        { "A name far longer than any label could ever show (edited)", "A name" },
    };

    for (const auto& c : cases)
    {
        label.setText (c.text, juce::dontSendNotification);
        const auto shown = label.getShownText();

        EXPECT_EQ (label.getText(), c.text) << "the label keeps the whole text";
        EXPECT_TRUE (shown.startsWith (c.shownStart)) << shown;
        // The ellipsis must sit directly before the whole mark, so the cut falls inside the name
        // and never inside the mark.
        EXPECT_TRUE (shown.endsWith (juce::String::charToString ((juce::juce_wchar) 0x2026) + " (edited)")) << shown;
        EXPECT_EQ (glyphsKept (shown), shown.length()) << shown << " is curtailed when painted";
        // Makes sure each case really needs shortening, since a text that already fit would prove
        // nothing.
        EXPECT_LT (glyphsKept (c.text), juce::String (c.text).length()) << "the whole text would not fit";
    }
}

TEST_F (PresetNameLabelTest, ATextThatFitsOrHasNoMarkIsShownAsItIs)
{
    // Covers texts that fit with their mark, a long text without the mark, and the empty string:
    // none of them is altered.
    for (const auto* text :
         { "Drift (edited)", "Harbour Light (edited)", "Sparse Signals", "Midnight Harbour Lights and Many More", "" })
    {
        label.setText (text, juce::dontSendNotification);
        EXPECT_EQ (label.getShownText(), text);
    }
}
