#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Mivo1Accessibility
{
/** An accessibility value made of three callbacks; without a setter it is read-only. */
class CallbackValue : public juce::AccessibilityValueInterface
{
public:
    /** The value is read through getter and textGetter and written through setter, within minimum..maximum. */
    CallbackValue (std::function<int()> getter, std::function<void (int)> setter,
                   std::function<juce::String()> textGetter, int minimum, int maximum);

    bool isReadOnly() const override;
    double getCurrentValue() const override;
    juce::String getCurrentValueAsString() const override;
    void setValue (double newValue) override;
    void setValueAsString (const juce::String& newValue) override;
    AccessibleValueRange getRange() const override;

private:
    std::function<int()> getter;
    std::function<void (int)> setter;
    std::function<juce::String()> textGetter;
    AccessibleValueRange range;
};
}

/** What an option strip shows: waveform glyphs, note divisions or the feel's letters. */
enum class OptionStripKind
{
    waveform = 0,
    division = 1,
    feel = 2
};

/** A row of square cells, one per option of a choice parameter; the lit cell is the parameter's value. */
class OptionStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Binds the strip to a choice parameter of the state; a compact strip shows no title. */
    OptionStrip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, OptionStripKind kind,
                 const juce::String& title, bool compact);
    ~OptionStrip() override;

    /** Called on a left-button press on an option, before the parameter is written. */
    std::function<void()> onUserEdit;

    /** Moves the keyboard selection to an option, clamped, without writing the parameter. */
    void moveSelection (int index);
    /** Selects an option, clamped, and writes it to the parameter. */
    void commitIndex (int index);
    /** Shows the parameter's value again: a change of the whole patch sets it without telling its listeners. */
    void showParameterValue();
    /** Writes an option to the parameter as one complete gesture. */
    void setParameterIndex (int index);

    /** The help text of an option; empty for one that does not exist. */
    juce::String getOptionTooltip (int index) const;
    /** Places the square cells side by side in the area. */
    void layoutCells (juce::Rectangle<int> area);
    /** The option under a point, or -1. */
    int cellAt (juce::Point<int> position) const;

    /** Draws one period of a waveform (sine, triangle, saw, square) in the area. */
    static void drawWaveformGlyph (juce::Graphics& g, juce::Rectangle<float> area, int waveform, juce::Colour colour);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    void parameterValueChanged (float newValue);
    int lastIndex() const noexcept;
    juce::Rectangle<int> cellArea() const;

    juce::String title;
    OptionStripKind kind;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::StringArray choices;
    // The parameter's option, the options under the mouse and held down (or -1), the option the keyboard
    // selection is on and where each option is drawn.
    int valueIndex = 0;
    int hoverIndex = -1;
    int pressedIndex = -1;
    int selectedIndex = 0;
    std::array<juce::Rectangle<int>, 4> cells;
    bool compact;
    int cellCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionStrip)
};
