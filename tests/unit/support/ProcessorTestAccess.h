#pragma once

#include "Processor/Mivo1AudioProcessor.h"

// The processor's deferred work and inner parts, for tests only: the processor names this struct its friend.
struct ProcessorTestAccess
{
    // Carries out at once what the 25 ms timer and the asynchronous update would: a new phrase, and what the host
    // and the editor have yet to hear.
    static void runDeferredWork (Mivo1AudioProcessor& processor) { processor.handleAsyncUpdate(); }

    static PlayedPadRing& playedPads (Mivo1AudioProcessor& processor) { return processor.engine.getPlayedPads(); }
    static PlayedPadReader& playedPadReader (Mivo1AudioProcessor& processor) { return processor.playedPadReader; }
    static const SynthVoiceBank& voices (const Mivo1AudioProcessor& processor) { return processor.audioBlock.voices; }
    static double preparedSampleRate (const Mivo1AudioProcessor& processor) { return processor.audioBlock.sampleRate; }
    static int preparedBlockSize (const Mivo1AudioProcessor& processor) { return processor.audioBlock.maxBlockSize; }

    // What the blocks publish that only the phrase export reads: the first root, the tempo, the time signature.
    static const AudioBlockRunner& audioBlock (const Mivo1AudioProcessor& processor) { return processor.audioBlock; }
    // The block as a restore holds it.
    static AudioBlockRunner& audioBlockToRestore (Mivo1AudioProcessor& processor) { return processor.audioBlock; }
};
