#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

constexpr int maxActiveRoots = 8;

// The active roots as the audio thread publishes them: a 128-bit note set under a sequence counter.
struct ActiveRootSet
{
    std::atomic<std::uint64_t> words[2]{};
    std::atomic<std::uint32_t> sequence{ 0 };
};

class HeldNoteTracker
{
public:
    void reset() noexcept {}
    bool processMessage (const juce::MidiMessage&) noexcept { return false; }
    bool anyNoteHeld() const noexcept { return false; }
    bool isNoteHeld (int) const noexcept { return false; }
    float getNoteVelocity (int) const noexcept { return 0.0f; }
    int chooseHeldNotes (int*) const noexcept { return 0; }
};
