/*
 * Writes, outside the editor, the phrase file that the editor's drag-out writes for a saved state.
 * It restores the state into a processor, holds one note under a play head that always reports
 * playing, runs eight blocks so the phrase is published, then exports it and prints the file's
 * path. Bad arguments or an unreadable state give exit code 2, no file written gives 1.
 */
#include "Editor/PhraseExport.h"
#include "Processor/Mivo1AudioProcessor.h"

#include "ProcessorTestAccess.h"

#include <iostream>

namespace
{
struct SteadyPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

int usage()
{
    std::cerr << "usage: mivo-export-phrase STATE FOLDER NOTE VELOCITY BPM\n"
                 "  writes the phrase that the drag-out exports for the saved STATE, NOTE held at VELOCITY\n"
                 "  (1..127) and BPM in 4/4, into a fresh file of FOLDER, and prints its path\n";
    return 2;
}
}

// The phrase file the editor's drag-out writes, made here from a state the host saved, so that a test can
// compare a dropped file with it byte for byte.
int main (int argc, char** argv)
{
    if (argc != 6)
        return usage();

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto note = juce::String (argv[3]).getIntValue();
    const auto velocity = juce::String (argv[4]).getIntValue();
    const auto bpm = juce::String (argv[5]).getDoubleValue();
    juce::MemoryBlock state;

    if (note < 0 || note > 127 || velocity < 1 || velocity > 127 || bpm <= 0.0 ||
        ! juce::File (argv[1]).loadFileAsData (state))
        return usage();

    Mivo1AudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // No message loop runs in this program, so work the processor defers is run here in line.
    ProcessorTestAccess::runDeferredWork (processor);

    SteadyPlayHead playHead;
    playHead.info.setIsPlaying (true);
    playHead.info.setBpm (bpm);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 4, 4 });
    processor.setPlayHead (&playHead);

    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Only the first block carries the note-on; it is never released, so the note stays held.
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);

    // Eight blocks are 4096 samples, about 85 ms at 48 kHz.
    for (int block = 0; block < 8; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        ProcessorTestAccess::runDeferredWork (processor);
    }

    const auto file = PhraseExport::exportPhrase (processor, juce::File (argv[2]), juce::Time::currentTimeMillis());
    // The play head is a local destroyed before the processor, so the processor must not keep
    // pointing at it.
    processor.setPlayHead (nullptr);

    if (file == juce::File())
    {
        std::cerr << "no phrase was written\n";
        return 1;
    }

    std::cout << file.getFullPathName() << "\n";
    return 0;
}
