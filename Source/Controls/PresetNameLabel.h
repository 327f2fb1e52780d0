#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-line label for a name that may end in a mark, such as " (edited)". When the whole text is too wide, even
    squeezed to the label's minimum horizontal scale, the name is cut short with an ellipsis and the mark stays whole.
    The label's text is always the whole text; only the painting is shortened.
*/
class PresetNameLabel : public juce::Label
{
public:
    /** An empty label with the component name name; the texts it is given may end in markToKeep. */
    PresetNameLabel (const juce::String& name, const juce::String& markToKeep);

    /** What the label paints: its text, or the shortened name followed by the mark. */
    juce::String getShownText() const;

    void paint (juce::Graphics& g) override;

private:
    bool fits (const juce::String& text) const;

    const juce::String mark;
};
