/*
 * Implements a compact parameter control: a label band showing the parameter's name and value text
 * over a thin horizontal slider bound through a SliderParameterAttachment. Drag start,
 * double-click reset, wheel and navigation keys each call onUserEdit before the value moves, so an
 * owner can capture the old value. The band's own mouse events are forwarded to the inner slider,
 * so the whole control can be dragged. Both parts share one cursor rule and one tooltip. A flag
 * stops wheel events from bouncing between the outer control and the slider.
 */
#include "Controls/CompactSlider.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

namespace
{
// The left-right cursor matches the horizontal drag, and a disabled control shows the normal
// cursor.
juce::MouseCursor resizeCursorWhileEnabled (const juce::Component& component)
{
    return component.isEnabled() ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor;
}

double defaultValueOf (const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 0.0;

    const auto& range = parameter->getNormalisableRange();
    return (double) range.snapToLegalValue (
        range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
}
}

juce::MouseCursor CompactSlider::EditAwareSlider::getMouseCursor()
{
    return resizeCursorWhileEnabled (*this);
}

void CompactSlider::EditAwareSlider::callOnEdit()
{
    if (onEdit != nullptr)
        onEdit();
}

// Keys with Shift, Ctrl or Alt go unhandled so that shortcuts reach other components. Each listed
// navigation key reports an edit first. After that only the four arrows move the value here; every
// other key returns false and passes on.
bool CompactSlider::EditAwareSlider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ||
        code == juce::KeyPress::rightKey || code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey ||
        code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
        callOnEdit();

    const auto interval = getInterval();
    // With no interval, a step is 1% of the range: a 0..200 range steps by 2. Left and down
    // subtract it.
    auto step = interval > 0.0 ? interval : 0.01 * (getMaximum() - getMinimum());

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        step = -step;
    else if (code != juce::KeyPress::rightKey && code != juce::KeyPress::upKey)
        return false;

    // Synchronous notification, so the attachment and the repaint see the new value before this
    // returns.
    setValue (getValue() + step, juce::sendNotificationSync);
    return true;
}

// The edit is reported first; the reset to the double-click value happens only while enabled.
void CompactSlider::EditAwareSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    callOnEdit();

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void CompactSlider::EditAwareSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    callOnEdit();

    // The slider hands an event it does not use to juce::Component, which passes it to the parent.
    juce::Slider::mouseWheelMove (e, wheel);
}

// The parameter member is looked up in the initialiser list, before the body uses it for the reset
// value and the attachment.
CompactSlider::CompactSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                              const juce::String& labelToUse, const juce::String& tooltip)
    : label (labelToUse)
    , parameter (state.getParameter (parameterId))
{
    // Example: an empty tooltip with the label "Gate" gives "Gate.".
    const auto tip = tooltip.isNotEmpty() ? tooltip : label + ".";

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (240);
    slider.setDoubleClickReturnValue (true, defaultValueOf (parameter));
    // The same tip goes to the inner slider and to the outer control, so hovering and
    // accessibility read the same text on either.
    slider.setTooltip (tip);
    slider.setTitle (label);
    slider.setDescription (tip);
    slider.setName (label);
    // JUCE's slider turns keyboard focus off; without it a click gives the arrow keys nothing to move.
    slider.setWantsKeyboardFocus (true);

    setTitle (label);
    setDescription (tip);
    setTooltip (tip);

    // Repaints so the band's value text follows every change, including ones that arrive through
    // the attachment.
    slider.onValueChange = [this] { repaint(); };
    // Drag start reports through the slider's own hook; double-click, wheel and keys come through
    // onEdit.
    slider.onDragStart = [this] { callOnUserEdit(); };
    slider.onEdit = [this] { callOnUserEdit(); };
    addAndMakeVisible (slider);

    // Without a parameter the slider stays unbound, and the band shows only the label.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);
}

void CompactSlider::showParameterValue()
{
    // Pushes the parameter's current value into the slider, which repaints the band through
    // onValueChange when the value moved.
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

void CompactSlider::callOnUserEdit()
{
    if (onUserEdit != nullptr)
        onUserEdit();
}

void CompactSlider::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();
    // The band is the top 11 px at most. The label sits on its left and the parameter's own value
    // text, capped at 10 characters, on its right, over the same area.
    const auto area = getLocalBounds().withHeight (juce::jmin (getHeight(), 11)).toFloat();

    g.setColour (isEnabled() ? palette.textSecondary : palette.textDisabled);
    g.setFont (getMonoFont (11.0f, false));
    g.drawText (label, area, juce::Justification::centredLeft, true);

    if (parameter != nullptr)
        g.drawText (parameter->getText (parameter->getValue(), 10), area, juce::Justification::centredRight, true);
}

void CompactSlider::resized()
{
    // The slider takes everything below a band of up to 12 px. Example: a 30 px tall control puts
    // the slider at y 12 with height 18. A control 12 px tall or less, or zero wide, gets an empty
    // slider.
    const auto band = juce::jmin (getHeight(), 12);

    if (getWidth() > 0 && getHeight() - band > 0)
        slider.setBounds (0, band, getWidth(), getHeight() - band);
    else
        slider.setBounds (0, 0, 0, 0);
}

juce::MouseCursor CompactSlider::getMouseCursor()
{
    return resizeCursorWhileEnabled (*this);
}

// Events on the label band drive the slider, so the whole control can be dragged.
void CompactSlider::mouseDown (const juce::MouseEvent& e)
{
    slider.mouseDown (e.getEventRelativeTo (&slider));
}

void CompactSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Only the drag is gated on the slider being enabled; press and release are forwarded either
    // way.
    if (slider.isEnabled())
        slider.mouseDrag (e.getEventRelativeTo (&slider));
}

void CompactSlider::mouseUp (const juce::MouseEvent& e)
{
    slider.mouseUp (e.getEventRelativeTo (&slider));
}

void CompactSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Reports the edit here and then calls Slider's handler directly, skipping EditAwareSlider's
    // override, so the edit is reported once.
    if (slider.onEdit != nullptr)
        slider.onEdit();

    if (slider.isEnabled())
        slider.juce::Slider::mouseDoubleClick (e.getEventRelativeTo (&slider));
}

void CompactSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // An event the slider left unused comes back up here from the slider: pass it on to the parent
    // instead of reporting it a second time or handing it back down.
    if (passingWheelToSlider || e.originalComponent != this)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    if (slider.onEdit != nullptr)
        slider.onEdit();

    // The flag stays set during the call. The unused event the slider hands to its parent
    // therefore lands in the first branch above and goes on upward.
    const juce::ScopedValueSetter<bool> passing (passingWheelToSlider, true);
    // Calls Slider's version directly, skipping EditAwareSlider::mouseWheelMove, so onEdit runs
    // only once for this event.
    slider.juce::Slider::mouseWheelMove (e.getEventRelativeTo (&slider), wheel);
}
