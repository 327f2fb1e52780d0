#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label band with the parameter's name and value text over a thin horizontal slider bound to the
    parameter. Every user change reports through onUserEdit before the value moves.
*/
class CompactSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The inner slider; onEdit runs before a double-click, wheel or arrow-key change. */
    class EditAwareSlider : public juce::Slider
    {
    public:
        /** Set by the owning CompactSlider, which reports the edit on. */
        std::function<void()> onEdit;

        juce::MouseCursor getMouseCursor() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    private:
        void callOnEdit();
    };

    /** Binds the slider to the parameter of the state; label and tooltip are what the band shows and the help says. */
    CompactSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                   const juce::String& label, const juce::String& tooltip);

    /** Called before every change the user makes, so the editor can record the value it replaces. */
    std::function<void()> onUserEdit;

    /** The bound parameter; null when the state has no parameter of that id. */
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    /** Shows the parameter's value again: a change of the whole patch sets it without telling its listeners. */
    void showParameterValue();

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::MouseCursor getMouseCursor() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    void callOnUserEdit();

    juce::String label;
    juce::RangedAudioParameter* parameter = nullptr;
    EditAwareSlider slider;
    // Declared after the slider so that it is destroyed first.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool passingWheelToSlider = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompactSlider)
};
