/*
 * Implements a strip of three or four cells bound to a choice parameter, plus an accessibility
 * value adapter that reads and writes through callbacks. The ParameterAttachment keeps valueIndex
 * in step with the parameter and repaints. selectedIndex is a separate cursor for presses and
 * keys, and focusGained resets it to valueIndex. A mouse press marks a cell, and a release on that
 * same cell writes it. Arrow keys move the cursor and write at once, while Space or Return commit.
 * layoutCells places square cells in the area cellArea leaves below the title, and paint draws
 * either text or waveform glyphs in them.
 */
#include "Controls/OptionStrip.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

namespace Mivo1Accessibility
{
namespace
{
    // A leading sign and digits; reading stops at the first other character. Saturates instead of
    // overflowing, the caller limits the value to its options anyway.
    int parseLeadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        // Digits are gathered in 64 bits and capped at one past the int maximum. After the clamp,
        // "-99999999999" gives the int minimum, "99999999999" gives the int maximum, and "-7abc"
        // gives -7.
        juce::int64 value = 0;

        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1,
                                value * 10 + (juce::int64) juce::CharacterFunctions::getHexDigitValue (*p));

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
    }
}

CallbackValue::CallbackValue (std::function<int()> getterToUse, std::function<void (int)> setterToUse,
                              std::function<juce::String()> textGetterToUse, int minimum, int maximum)
    : getter (std::move (getterToUse))
    , setter (std::move (setterToUse))
    , textGetter (std::move (textGetterToUse))
    , range (minimum < maximum ? AccessibleValueRange ({ (double) minimum, (double) maximum }, 1.0)
                               : AccessibleValueRange())
{
}

bool CallbackValue::isReadOnly() const
{
    // Without a setter the value is reported as read-only to assistive technology.
    return setter == nullptr;
}

double CallbackValue::getCurrentValue() const
{
    return getter != nullptr ? (double) getter() : 0.0;
}

juce::String CallbackValue::getCurrentValueAsString() const
{
    return textGetter != nullptr ? textGetter() : juce::String();
}

void CallbackValue::setValue (double newValue)
{
    if (setter != nullptr)
        setter (juce::roundToInt (newValue));
}

void CallbackValue::setValueAsString (const juce::String& newValue)
{
    // Text input is trimmed and reduced to its leading integer; commitIndex clamps it to the
    // options afterwards.
    if (setter != nullptr)
        setter (parseLeadingInteger (newValue.trim()));
}

juce::AccessibilityValueInterface::AccessibleValueRange CallbackValue::getRange() const
{
    return range;
}
}

namespace
{
juce::String describeKind (OptionStripKind kind)
{
    switch (kind)
    {
        case OptionStripKind::division:
            return "Choose the note division.";
        case OptionStripKind::feel:
            return "Choose straight, dotted or triplet feel.";
        case OptionStripKind::waveform:
            // The waveform case falls through to the final return, so every kind gets a
            // description.
            break;
    }

    return "Choose the oscillator waveform.";
}
}

OptionStrip::OptionStrip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          OptionStripKind kindToUse, const juce::String& titleToUse, bool isCompact)
    : title (titleToUse)
    , kind (kindToUse)
    , compact (isCompact)
    , cellCount (kindToUse == OptionStripKind::feel ? 3 : 4)
{
    parameter = state.getParameter (parameterId);

    if (parameter != nullptr)
    {
        choices = parameter->getAllValueStrings();
        // The attachment passes the denormalised value, which for a choice parameter is the option
        // index.
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { parameterValueChanged (value); }, nullptr);
        // Sets valueIndex through parameterValueChanged. This works because choices is already
        // filled, so lastIndex is right; selectedIndex is then copied from the result.
        attachment->sendInitialUpdate();
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
    setWantsKeyboardFocus (true);
    setTitle (title);
    setDescription (describeKind (kind));
    selectedIndex = valueIndex;
}

OptionStrip::~OptionStrip()
{
    // Removes the parameter listener first, so no callback can reach members that are being
    // destroyed.
    attachment.reset();
}

void OptionStrip::showParameterValue()
{
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

int OptionStrip::lastIndex() const noexcept
{
    // With fewer than two choices every index clamps to 0.
    return choices.size() >= 2 ? choices.size() - 1 : 0;
}

void OptionStrip::parameterValueChanged (float newValue)
{
    const auto index = juce::jlimit (0, lastIndex(), juce::roundToInt (newValue));

    // Skips the repaint when a change of the parameter leaves the chosen option the same.
    if (index == valueIndex)
        return;

    valueIndex = index;
    repaint();
}

void OptionStrip::moveSelection (int index)
{
    // Negative indices go to 0 and large ones to lastIndex. With four choices, pressing left from
    // 0 stays at 0, so the early return writes nothing.
    const auto target = index < 0 ? 0 : juce::jmin (index, lastIndex());

    if (target == selectedIndex)
        return;

    selectedIndex = target;

    // Arrow keys change the parameter at once, not only on commit.
    if (parameter != nullptr && ! choices.isEmpty())
        setParameterIndex (target);

    repaint();
}

void OptionStrip::commitIndex (int index)
{
    // Without a bound parameter there is nothing to commit, so selectedIndex is left as it is.
    if (parameter == nullptr || choices.isEmpty())
        return;

    selectedIndex = index < 0 ? 0 : juce::jmin (index, lastIndex());
    setParameterIndex (selectedIndex);
    repaint();
}

void OptionStrip::setParameterIndex (int index)
{
    // The attachment exists exactly when the parameter does; it only writes a value that differs.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) index);
}

juce::String OptionStrip::getOptionTooltip (int index) const
{
    static const char* const divisionTips[] = { "Half note.", "Quarter note.", "Eighth note.", "Sixteenth note." };
    static const char* const feelTips[] = { "Straight.", "Dotted.", "Triplet." };
    static const char* const waveformTips[] = { "Sine wave.", "Triangle wave.", "Saw wave.", "Square wave." };

    if (index < 0 || index >= cellCount)
        return {};

    switch (kind)
    {
        case OptionStripKind::division:
            return divisionTips[index];
        case OptionStripKind::feel:
            return feelTips[index];
        case OptionStripKind::waveform:
            break;
    }

    return waveformTips[index];
}

// Cells are squares 2 pixels apart, centred across the area. For width 100, height 20 and four
// cells, side is min(94 / 4, 20), which is 20, and x0 is (100 - 88 + 2) / 2, which is 7. The cells
// start at 7, 29, 51 and 73.
void OptionStrip::layoutCells (juce::Rectangle<int> area)
{
    // Cleared first, so an empty area leaves zero-sized cells that paint skips and cellAt never
    // hits.
    cells.fill ({});

    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto n = cellCount;
    const auto side = juce::jmax (1, juce::jmin ((area.getWidth() - 2 * n + 2) / n, area.getHeight()));
    const auto x0 = area.getX() + (area.getWidth() - n * (side + 2) + 2) / 2;

    for (int i = 0; i < n; ++i)
        cells[(size_t) i] = { x0 + i * (side + 2), area.getY(), side, side };
}

int OptionStrip::cellAt (juce::Point<int> position) const
{
    for (int i = 0; i < cellCount; ++i)
        if (cells[(size_t) i].contains (position))
            return i;

    return -1;
}

void OptionStrip::drawWaveformGlyph (juce::Graphics& g, juce::Rectangle<float> area, int waveform, juce::Colour colour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto cy = y + h / 2.0f;
    // Every shape swings 30 percent of the height above and below the centre line.
    const auto a = 0.3f * h;
    juce::Path path;

    switch (waveform)
    {
        case 0:
            // Index 0 is one full sine period drawn as 24 straight segments.
            path.startNewSubPath (x, cy);

            for (int k = 1; k <= 24; ++k)
                path.lineTo (x + w * (float) k / 24.0f,
                             cy - a * std::sin (juce::MathConstants<float>::twoPi * (float) k / 24.0f));
            break;

        case 1:
            path.startNewSubPath (x, cy);
            path.lineTo (x + 0.25f * w, cy - a);
            path.lineTo (x + 0.5f * w, cy);
            path.lineTo (x + 0.75f * w, cy + a);
            path.lineTo (x + w, cy);
            break;

        case 2:
            // Index 2 is a sawtooth: two rising ramps with a vertical drop at the middle.
            path.startNewSubPath (x, cy + a);
            path.lineTo (x + 0.5f * w, cy - a);
            path.lineTo (x + 0.5f * w, cy + a);
            path.lineTo (x + w, cy - a);
            break;

        // Index 3 and any other index draw a square wave.
        default:
            path.startNewSubPath (x, cy + a);
            path.lineTo (x + 0.25f * w, cy + a);
            path.lineTo (x + 0.25f * w, cy - a);
            path.lineTo (x + 0.75f * w, cy - a);
            path.lineTo (x + 0.75f * w, cy + a);
            path.lineTo (x + w, cy + a);
            break;
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void OptionStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto c = cellAt (e.getPosition());

    // The tooltip, cursor and repaint are updated only when the hovered cell changes, not on every
    // move.
    if (c == hoverIndex)
        return;

    hoverIndex = c;
    setTooltip (getOptionTooltip (c));
    setMouseCursor (c >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void OptionStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex == -1)
        return;

    hoverIndex = -1;
    setTooltip ({});
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void OptionStrip::mouseDown (const juce::MouseEvent& e)
{
    pressedIndex = -1;

    if (e.mods.isLeftButtonDown())
    {
        grabKeyboardFocus();
        pressedIndex = cellAt (e.getPosition());

        if (pressedIndex >= 0)
        {
            // The cursor follows the press at once; the parameter is written only on mouseUp.
            selectedIndex = pressedIndex;

            if (onUserEdit != nullptr)
                onUserEdit();
        }
    }

    repaint();
}

void OptionStrip::mouseUp (const juce::MouseEvent& e)
{
    const auto c = cellAt (e.getPosition());
    const auto p = pressedIndex;
    pressedIndex = -1;
    repaint();

    // Writes only when the release lands on the pressed cell, so dragging off a cell cancels the
    // change.
    if (p >= 0 && p == c && parameter != nullptr)
    {
        selectedIndex = c;
        setParameterIndex (c);
    }
}

juce::Rectangle<int> OptionStrip::cellArea() const
{
    auto area = getLocalBounds();

    // The full layout keeps 12 pixels at the top for the 11-pixel title.
    if (! compact)
        area.removeFromTop (juce::jmin (area.getHeight(), 12));

    return area;
}

void OptionStrip::paint (juce::Graphics& g)
{
    const auto enabled = isEnabled();
    const auto& palette = getThemePalette();

    if (! compact)
    {
        g.setColour (enabled ? palette.textSecondary : palette.textDisabled);
        g.setFont (getMonoFont (11.0f, false));
        g.drawText (title, 0, 0, getWidth(), juce::jmin (getHeight(), 11), juce::Justification::centredLeft, true);
        // The full layout recomputes the cells on every paint, using the same area as resized.
        layoutCells (cellArea());
    }

    const auto& base = enabled ? ControlColours::optionCell : ControlColours::disabledOptionCell;
    const auto current = enabled ? ThemeColours::accent : ThemeColours::textDim;
    g.setFont (getMonoFont (9.0f, true));

    for (int i = 0; i < cellCount; ++i)
    {
        const auto cell = cells[(size_t) i];

        if (cell.getWidth() <= 0 || cell.getHeight() <= 0)
            continue;

        auto colour = i == valueIndex ? current : base;

        // Hover and press highlights go only to cells that are not the current value, and only
        // while the strip is enabled.
        if (i != valueIndex && (i == hoverIndex || i == pressedIndex) && enabled)
            colour = ControlColours::optionCellHot;

        if (kind == OptionStripKind::waveform)
        {
            const auto glyph = cell.toFloat();
            const auto inset = 0.22f * glyph.getWidth();
            drawWaveformGlyph (g, glyph.reduced (inset, inset), i, colour);
            continue;
        }

        // The feel strip shows one letter from "SDT" per cell, matching its tooltips. Other strips
        // show the parameter's choice text, and an index past the choices gives empty text.
        const auto text = kind == OptionStripKind::feel ? juce::String ("SDT").substring (i, i + 1) : choices[i];
        g.setColour (colour);
        // The text stays on one line and may be squeezed to 70 percent width before it is cut off.
        g.drawFittedText (text, cell, juce::Justification::centred, 1, 0.7f);
    }
}

bool OptionStrip::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Any Shift, Ctrl or Alt combination is passed on unhandled.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        moveSelection (selectedIndex - 1);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        moveSelection (selectedIndex + 1);
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        commitIndex (selectedIndex);
    else
        return false;

    return true;
}

void OptionStrip::focusGained (FocusChangeType)
{
    // Drops any cursor left from before, so keyboard navigation starts at the parameter's actual
    // value.
    selectedIndex = valueIndex;
    repaint();
}

void OptionStrip::focusLost (FocusChangeType)
{
    repaint();
}

void OptionStrip::resized()
{
    layoutCells (cellArea());
}

std::unique_ptr<juce::AccessibilityHandler> OptionStrip::createAccessibilityHandler()
{
    // The value's range runs from 0 to lastIndex. Setting it goes through commitIndex, so it is
    // clamped and written, and its text is the current choice or empty.
    auto value = std::make_unique<Mivo1Accessibility::CallbackValue> (
        [this] { return valueIndex; }, [this] (int index) { commitIndex (index); },
        [this] { return juce::isPositiveAndBelow (valueIndex, choices.size()) ? choices[valueIndex] : juce::String(); },
        0, lastIndex());

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [this] { commitIndex (selectedIndex); })
            .addAction (juce::AccessibilityActionType::focus, [this] { grabKeyboardFocus(); }),
        juce::AccessibilityHandler::Interfaces{ std::move (value) });
}
