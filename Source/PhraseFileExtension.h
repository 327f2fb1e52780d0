#pragma once

#include "PhraseFileInterface.h"
#include "Processor/Mivo1AudioProcessor.h"

// The processor as the plug-in hands it to JUCE's VST3 wrapper: with MivoPhraseFileInterface among the
// interfaces of its audio component.
class Mivo1PluginInstance final : public Mivo1AudioProcessor, public juce::VST3ClientExtensions
{
public:
    explicit Mivo1PluginInstance (EditorFactory factory = nullptr);

    std::int32_t queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object) override;

private:
    // Lives as long as the processor; the host holds it no longer than the component.
    struct PhraseFile final : MivoPhraseFileInterface
    {
        explicit PhraseFile (Mivo1AudioProcessor& owner)
            : processor (owner)
        {
        }

        std::int32_t queryInterface (const char* interfaceId, void** object) override;
        std::uint32_t addRef() override { return 1; }
        std::uint32_t release() override { return 1; }
        std::int32_t writePhraseMidiFile (const char* utf8Path) override;

        Mivo1AudioProcessor& processor;
    };

    PhraseFile phraseFile{ *this };
};
