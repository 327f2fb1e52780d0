/*
 * Turns a tooltip into a sentence, wraps it to at most maxTextWidth pixels and maxLines lines,
 * sizes the panel to fit and places it beside the mouse inside its parent. showInfo rewraps only
 * when the sentence changes. placeNear can be called on its own to follow the mouse. paint draws
 * the lines stored by the last layout.
 */
#include "Controls/HoverInfoPanel.h"

#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

namespace
{
constexpr int margin = 8;
constexpr int mouseGap = 16;
constexpr int lineHeight = 16;

// One axis of the placement: beside the mouse, flipped to the other side near the far edge, kept inside.
int placeOnAxis (int mouse, int size, int available)
{
    // Example: mouse 500, size 200, available 600 gives 716 > 592, so the panel flips to 284. That
    // is between 8 and 600 - 200 - 8 = 392, so it stays at 284.
    auto start = mouse + mouseGap;

    if (mouse + size + mouseGap > available - margin)
        start = mouse - size - mouseGap;

    // If the panel is larger than the parent minus both margins, the upper bound drops below
    // margin, and jmax pins the panel at the margin.
    return start < margin ? margin : juce::jmin (start, juce::jmax (margin, available - size - margin));
}
}

HoverInfoPanel::HoverInfoPanel()
    : font (getMonoFont (11.0f, false))
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

juce::String HoverInfoPanel::asSentence (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.endsWithChar ('.') || trimmed.endsWithChar ('!') || trimmed.endsWithChar ('?'))
        return trimmed;

    return trimmed + ".";
}

juce::StringArray HoverInfoPanel::wrapText (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::StringArray wrapped;

    for (const auto& paragraph : juce::StringArray::fromTokens (text, "\n", ""))
    {
        juce::String line;

        // The quote argument keeps a quoted run as one token, so it is never split across lines. A
        // word wider than maxWidth still gets a line of its own that is wider than the limit.
        for (const auto& word : juce::StringArray::fromTokens (paragraph, " ", "\""))
        {
            if (line.isEmpty())
            {
                line = word;
                continue;
            }

            const auto extended = line + " " + word;

            if (getStringWidth (font, extended) <= maxWidth)
            {
                line = extended;
            }
            else
            {
                wrapped.add (line);
                line = word;
            }
        }

        // Each paragraph adds its last line even when it is empty, so blank lines between
        // paragraphs take up space.
        wrapped.add (line);
    }

    return wrapped;
}

juce::String HoverInfoPanel::fitWithEllipsis (const juce::String& line, float maxWidth) const
{
    if (getStringWidth (font, line) <= maxWidth)
        return line;

    auto shortened = line;

    // Drops one character at a time until the text plus "..." fits; if nothing fits, only "..." is
    // returned.
    while (shortened.isNotEmpty() && getStringWidth (font, shortened + "...") > maxWidth)
        shortened = shortened.dropLastCharacters (1);

    return shortened + "...";
}

void HoverInfoPanel::showInfo (const juce::String& newText, juce::Point<int> screenPosition)
{
    const auto sentence = asSentence (newText);

    if (sentence.isEmpty())
    {
        setVisible (false);
        return;
    }

    if (sentence != text)
    {
        text = sentence;
        updateLayout();
    }

    placeNear (screenPosition);
    setVisible (true);
}

void HoverInfoPanel::updateLayout()
{
    lines = wrapText (text, font, (float) maxTextWidth);

    // Example: 12 wrapped lines keep the first 9, and the ninth goes through fitWithEllipsis at
    // the same width.
    if (lines.size() > maxLines)
    {
        lines.removeRange (maxLines, lines.size() - maxLines);
        lines.set (maxLines - 1, fitWithEllipsis (lines[maxLines - 1], (float) maxTextWidth));
    }

    float widest = 0.0f;

    for (const auto& line : lines)
        widest = juce::jmax (widest, getStringWidth (font, line));

    // The width is clamped to 144..288 whatever the text. The height is 16 per line plus both
    // margins, so 3 lines give 64.
    setSize (juce::jlimit (144, 288, juce::roundToInt (widest) + 2 * margin), lineHeight * lines.size() + 2 * margin);
    repaint();
}

void HoverInfoPanel::placeNear (juce::Point<int> screenPosition)
{
    auto* parent = getParentComponent();

    // Without a parent there is nothing to place within, so the position stays as it was.
    if (parent == nullptr)
        return;

    const auto p = parent->getLocalPoint (nullptr, screenPosition);
    setTopLeftPosition (placeOnAxis (p.x, getWidth(), parent->getWidth()),
                        placeOnAxis (p.y, getHeight(), parent->getHeight()));
}

void HoverInfoPanel::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();
    g.setColour (palette.hoverInfoFill);
    g.fillAll();
    g.setColour (palette.hoverInfoBorder);
    g.drawRect (getLocalBounds(), 1);

    g.setFont (font);
    g.setColour (palette.hoverInfoText);
    // Lines below the available height are not drawn, and the last line that is drawn may get less
    // than a full line height.
    auto remaining = juce::jmax (0, getHeight() - 2 * margin);
    auto y = margin;

    for (const auto& line : lines)
    {
        if (remaining <= 0)
            break;

        const auto height = juce::jmin (lineHeight, remaining);
        g.drawFittedText (line, margin, y, juce::jmax (0, getWidth() - 2 * margin), height,
                          juce::Justification::centredLeft, 1, 1.0f);
        y += height;
        remaining -= height;
    }
}
