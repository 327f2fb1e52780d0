#pragma once

#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PlayedPadBatch.h"

/** What the audio thread shows of its playing, for the message thread (the pad grid, the editor): the pads
    played and whether the phrase has notes. Nothing the audio thread uses can be changed through it; reading
    the played pads only moves the ring's one reader along.
*/
class PlaybackView
{
public:
    PlaybackView (const PhraseEngine& engineToShow, PlayedPadReader& readerToUse) noexcept
        : engine (engineToShow)
        , reader (readerToUse)
    {
    }

    /** Takes up to one batch of the pads played since the last call, oldest first; returns how many. */
    int readPlayedPads (PlayedPadBatch& batch) noexcept { return reader.read (engine.getPlayedPads(), batch); }

    /** The published phrase has at least one note. */
    bool isPhraseNonEmpty() const noexcept { return engine.isPublishedNonEmpty(); }

private:
    const PhraseEngine& engine;
    PlayedPadReader& reader;
};
