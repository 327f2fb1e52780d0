#include "EditorWindow.h"
#include "CommandLine.h"
#include "XTools.h"

#include <set>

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

    // A window on screen may not have painted yet, nor take input: a click before the first paint can be lost.
    while (! showsPaintedEditor())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            throw HostError ("the editor's window showed but its editor did not paint within 10 s");

        runMessageLoopFor (0.05);
    }
}

bool EditorWindow::showsPaintedEditor() const
{
    // Until the editor paints, its area shows a flat colour or two (the window's background, a frame); the editor's
    // text and icons, smoothed, show many.
    constexpr size_t paintedColours = 17;
    const auto image = grabScreenArea (getEditorScreenArea());
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight() && colours.size() < paintedColours; ++y)
        for (int x = 0; x < image.getWidth() && colours.size() < paintedColours; ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return colours.size() >= paintedColours;
}

juce::Rectangle<int> EditorWindow::getEditorScreenArea() const
{
    return editorSize.withPosition (editor->getScreenPosition());
}

juce::var EditorWindow::describe() const
{
    return describeWindowArea (getEditorScreenArea(), getPeer());
}
