#include "PhraseFile.h"

#include "PhraseFileInterface.h"

namespace
{
// The plug-in's VST3 component, whose first three methods are FUnknown's.
struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        component = reinterpret_cast<MivoPhraseFileInterface*> (client.getIComponentPtr());
    }

    MivoPhraseFileInterface* component = nullptr;
};
}

void writePhraseFile (juce::AudioPluginInstance& plugin, const juce::String& path)
{
    ComponentFinder finder;
    plugin.getExtensions (finder);
    auto* component = finder.component;
    void* found = nullptr;

    if (component == nullptr || component->queryInterface (MivoPhraseFileInterface::iid, &found) != 0 ||
        found == nullptr)
        throw HostError ("the plug-in offers no phrase file");

    auto* phraseFile = static_cast<MivoPhraseFileInterface*> (found);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    // The plug-in writes into the file as it finds it, as into the fresh empty one of a drag-out.
    if (! file.deleteFile())
        throw HostError ("cannot replace " + file.getFullPathName());

    const auto result = phraseFile->writePhraseMidiFile (file.getFullPathName().toRawUTF8());
    phraseFile->release();

    if (result != MivoPhraseFileInterface::resultOk)
        throw HostError ("the plug-in wrote no phrase file to " + file.getFullPathName() + " (is a key held?)");
}
