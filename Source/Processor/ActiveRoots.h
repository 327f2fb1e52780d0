#pragma once

#include "Processor/Engine/HeldNoteTracker.h"
#include "Processor/Engine/SynthVoiceBank.h"

#include <atomic>

/** The held keys the phrase plays on, as the audio thread chose them, and what it publishes of them for other
    threads: the set of roots and the first root with its velocity (FirstRoot). Only the audio thread changes it. */
class ActiveRoots
{
public:
    /** Chooses the roots from the held keys again; the voices of roots that are no longer chosen stop. */
    void follow (const HeldNoteTracker& heldNotes, SynthVoiceBank& voices);
    /** No roots at all. */
    void clear (const HeldNoteTracker& heldNotes) noexcept;
    void publish (const HeldNoteTracker& heldNotes) noexcept;

    int size() const noexcept { return count; }
    int operator[] (int index) const noexcept { return roots[index]; }
    bool contains (int note) const noexcept;

    /** Any thread: the published roots, ascending, up to maxActiveRoots; returns how many. */
    int read (int* rootsOut) const noexcept { return published.read (rootsOut); }
    /** Any thread: the published first root (FirstRoot::pack). */
    int getFirstRootPacked() const noexcept { return firstRootPacked.load(); }

private:
    int roots[maxActiveRoots]{};
    int count = 0;
    ActiveRootSet published;
    std::atomic<int> firstRootPacked{ 0 };
};
