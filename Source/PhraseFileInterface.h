#pragma once

#include <cstdint>

// An interface of the plug-in's VST3 audio component, reached through its queryInterface like any VST3
// interface: writes the phrase that plays now as the Standard MIDI File of the editor's MIDI drag-out, for a
// host without a mouse to drag with (our command-line host). Laid out as a VST3 FUnknown, so this header needs
// no SDK.
struct MivoPhraseFileInterface
{
    // "MivoPhraseFile01"
    static constexpr char iid[16] = { 'M', 'i', 'v', 'o', 'P', 'h', 'r', 'a', 's', 'e', 'F', 'i', 'l', 'e', '0', '1' };

    // The results of VST3's tresult.
    static constexpr std::int32_t resultOk = 0;
    static constexpr std::int32_t resultFalse = 1;

    virtual std::int32_t queryInterface (const char* interfaceId, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

    // Writes the file at the absolute path (UTF-8): resultOk, or resultFalse when no key is held or the file
    // could not be written.
    virtual std::int32_t writePhraseMidiFile (const char* utf8Path) = 0;

protected:
    ~MivoPhraseFileInterface() = default;
};
