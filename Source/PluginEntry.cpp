#include "Processor/Mivo1AudioProcessor.h"

// The plug-in's entry point, called by JUCE's VST3 wrapper once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Mivo1AudioProcessor();
}
