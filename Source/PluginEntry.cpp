#include "Editor/EditorComponent.h"
#include "Processor/Mivo1AudioProcessor.h"

// The plug-in's entry point, called by JUCE's VST3 wrapper once per instance; the processor makes its editor
// through the factory given here, since it may not include the editor's headers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Mivo1AudioProcessor ([] (EditorViews views) -> juce::AudioProcessorEditor*
                                    { return new EditorComponent (std::move (views)); });
}
