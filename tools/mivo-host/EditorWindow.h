#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A top-level window that shows the plug-in's own editor, as a DAW's plug-in window does.
class EditorWindow : public juce::DocumentWindow
{
public:
    EditorWindow (juce::AudioPluginInstance& plugin, std::optional<juce::Point<int>> topLeft);
    ~EditorWindow() override;

    // Runs the message loop until the editor's own window is on screen and the editor has painted in it.
    void waitUntilShowing();

    // Where the editor lies on the screen, at the size it asked for.
    juce::Rectangle<int> getEditorScreenArea() const;
    juce::var describe() const;

private:
    void closeButtonPressed() override {}
    bool showsPaintedEditor() const;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Rectangle<int> editorSize;
};
