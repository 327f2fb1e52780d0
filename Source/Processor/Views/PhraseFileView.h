#pragma once

#include <juce_core/juce_core.h>

/** The phrase a MIDI drag-out writes: whether there is one to drag, and the file of it. Any thread. */
class PhraseFileView
{
public:
    virtual ~PhraseFileView() = default;

    /** Whether a key is held, so there is a root to write the phrase over. */
    virtual bool hasRoot() const noexcept = 0;
    /** False when no key is held or the file cannot be written. */
    virtual bool writeTo (const juce::File& file) const = 0;
    /** Whether the audio thread published any active root. */
    virtual bool hasActiveRoots() const noexcept = 0;
    /** Whether the published phrase has at least one note. */
    virtual bool hasNotes() const noexcept = 0;
};
