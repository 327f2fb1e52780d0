#pragma once

#include "Processor/Engine/HeldNoteTracker.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PlayedPadBatch.h"

// What the audio thread shows of its playing, for the message thread (the pad grid, the editor): the pads
// played, the active roots and whether the phrase has notes. Nothing the audio thread uses can be changed
// through it; reading the played pads only moves the ring's one reader along.
class PlaybackView
{
public:
    PlaybackView (const PhraseEngine& engineToShow, const ActiveRootSet& rootsToShow,
                  PlayedPadReader& readerToUse) noexcept
        : engine (engineToShow)
        , roots (rootsToShow)
        , reader (readerToUse)
    {
    }

    // Takes up to one batch of the pads played since the last call, oldest first; returns how many.
    int readPlayedPads (PlayedPadBatch& batch) noexcept { return reader.read (engine.getPlayedPads(), batch); }

    // Writes up to maxActiveRoots notes in ascending order and returns how many.
    int getActiveRoots (int* notes) const noexcept { return roots.read (notes); }

    // The published phrase has at least one note.
    bool isPhraseNonEmpty() const noexcept { return engine.isPublishedNonEmpty(); }

private:
    const PhraseEngine& engine;
    const ActiveRootSet& roots;
    PlayedPadReader& reader;
};
