#pragma once

#include "Processor/Engine/PlayedPadBatch.h"

/** What the pad grid shows of the audio thread's playing. Reads only atomics the audio block writes: wait-free. */
class PlayDisplayView
{
public:
    virtual ~PlayDisplayView() = default;

    /** Takes up to one batch of the pads played since the last call, oldest first; returns how many. */
    virtual int readPlayedPads (PlayedPadBatch& batch) noexcept = 0;
    /** A key is held, or the output has not yet faded below hearing. */
    virtual bool isSounding() const noexcept = 0;
};
