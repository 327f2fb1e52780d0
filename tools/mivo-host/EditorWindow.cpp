#include "EditorWindow.h"
#include "CommandLine.h"
#include "XTools.h"

namespace
{
std::unique_ptr<juce::AudioProcessorEditor> createEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor == nullptr)
        throw HostError ("the plug-in has no editor");

    return editor;
}
}

EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin, std::optional<juce::Point<int>> topLeft)
    : juce::DocumentWindow (plugin.getName() + " (mivo-host)", juce::Colours::black, 0, false)
    , editor (createEditor (plugin))
    , editorSize (editor->getLocalBounds())
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setContentNonOwned (editor.get(), true);
    showAsDialog (*this, topLeft);
}

EditorWindow::~EditorWindow()
{
    clearContentComponent();
    editor.reset();
}

void EditorWindow::waitUntilShowing()
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (getPeer() == nullptr || ! isEmbeddedWindowShowing (*getPeer()))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            throw HostError ("the editor's window did not show within 10 s (is a window manager running?)");

        runMessageLoopFor (0.01);
    }

    runMessageLoopFor (0.3);
}

juce::Rectangle<int> EditorWindow::getEditorScreenArea() const
{
    return editorSize.withPosition (editor->getScreenPosition());
}

juce::var EditorWindow::describe() const
{
    return describeWindowArea (getEditorScreenArea(), getPeer());
}
