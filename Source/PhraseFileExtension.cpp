/*
 * Adds MivoPhraseFileInterface to the VST3 audio component. queryIAudioProcessor forwards to the
 * embedded PhraseFile, which hands itself out for the matching 16-byte id. It writes the phrase by
 * running the processor's export on the message thread.
 */
#include "PhraseFileExtension.h"

#include <cstring>

namespace
{
bool isPhraseFileInterface (const char* interfaceId)
{
    // Compares all 16 bytes, so interfaceId must point at 16 readable bytes.
    return std::memcmp (interfaceId, MivoPhraseFileInterface::iid, sizeof (MivoPhraseFileInterface::iid)) == 0;
}
}

Mivo1PluginInstance::Mivo1PluginInstance (EditorFactory factory)
    : Mivo1AudioProcessor (factory)
{
}

std::int32_t Mivo1PluginInstance::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    return phraseFile.queryInterface (interfaceId, object);
}

std::int32_t Mivo1PluginInstance::PhraseFile::queryInterface (const char* interfaceId, void** object)
{
    *object = isPhraseFileInterface (interfaceId) ? static_cast<MivoPhraseFileInterface*> (this) : nullptr;
    // Any other id sets the object to null and gives resultFalse.
    return *object != nullptr ? resultOk : resultFalse;
}

std::int32_t Mivo1PluginInstance::PhraseFile::writePhraseMidiFile (const char* utf8Path)
{
    // callFunctionOnMessageThread waits until the function returns, so this stack object outlives
    // its use there.
    struct Export
    {
        Mivo1AudioProcessor& processor;
        juce::File file;
        bool written = false;
    } request{ processor, juce::File (juce::String::fromUTF8 (utf8Path)) };

    // The phrase belongs to the message thread, which the host's thread may not be.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* data) -> void*
        {
            auto& r = *static_cast<Export*> (data);
            r.written = r.processor.exportPhraseMidi (r.file);
            return nullptr;
        },
        &request);

    // False when the processor's export reports failure.
    return request.written ? resultOk : resultFalse;
}
