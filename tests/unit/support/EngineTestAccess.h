/*
 * Read-only accessors into the private state of the engine's limiter, played-pad reader, voice
 * filter, voice and voice bank, plus one write, catchUp, that moves a reader's position. Every
 * member is static and takes the object from the caller, so the struct holds no state and no call
 * order applies. Values behind smoothers come back either as the target the smoothing heads for or
 * as the value reached now, as each accessor's body shows.
 */
#pragma once

#include "Processor/Engine/OutputStage.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PlayedPadBatch.h"
#include "Processor/Engine/SynthVoiceBank.h"

// The engine's inner state, for tests and benchmarks only: the limiter, the played-pad reader, the voices, their
// filters and the bank name this struct their friend.
struct EngineTestAccess
{
    static float getCeiling (const OutputLimiter& limiter) noexcept { return limiter.ceiling; }
    static float getGain (const OutputLimiter& limiter) noexcept { return limiter.gain; }

    // Skips every entry written so far.
    static void catchUp (PlayedPadReader& reader, const PlayedPadRing& ring) noexcept
    {
        // After this, the next read sees only entries written after the call, so pads played by
        // earlier blocks do not leak into a test's checks.
        reader.readCount = ring.getWriteCount();
    }
    static std::uint32_t getReadCount (const PlayedPadReader& reader) noexcept { return reader.readCount; }

    static float getTopCutoff (const VoiceFilter& filter) noexcept { return filter.topCutoff; }
    static float getCoefficientCutoff (const VoiceFilter& filter) noexcept { return filter.coefficientCutoff; }
    // The value the smoothing is heading for; the filter's coefficients may still follow an older
    // cutoff, which getCoefficientCutoff shows.
    static float getTargetCutoff (const VoiceFilter& filter) noexcept { return filter.cutoff.getTargetValue(); }

    static float getEnvelopeLevel (const SynthVoice& voice) noexcept { return voice.envelope.getLevel(); }
    static int getTableLevel (const SynthVoice& voice) noexcept { return voice.tableLevel; }
    static float getCurrentFrequency (const SynthVoice& voice) noexcept { return voice.frequency.getCurrentValue(); }
    static float getDetuneRatio (const SynthVoice& voice) noexcept { return voice.detuneRatio; }
    static float getPanLeftTarget (const SynthVoice& voice) noexcept { return voice.panLeft.getTargetValue(); }
    static float getPanRightTarget (const SynthVoice& voice) noexcept { return voice.panRight.getTargetValue(); }
    static const VoiceFilter& getFilter (const SynthVoice& voice) noexcept { return voice.filter; }

    struct ShapeState
    {
        // from is the voice's shapeFrom, to its current shape, crossfadeRemaining the crossfade
        // still to run, and queued its queuedShape.
        int from, to, crossfadeRemaining, queued;
    };
    static ShapeState getShapeState (const SynthVoice& voice) noexcept
    {
        return { voice.shapeFrom, voice.shape, voice.crossfadeRemaining, voice.queuedShape };
    }

    static const SynthVoice& getVoice (const SynthVoiceBank& bank, int index) noexcept
    {
        // index must lie within the bank's slots; nothing here checks it.
        return bank.slots[(size_t) index].voice;
    }
    static int getVoiceRoot (const SynthVoiceBank& bank, int index) noexcept { return bank.slots[(size_t) index].root; }
    static float getMixGain (const SynthVoiceBank& bank) noexcept { return bank.mixGain.getCurrentValue(); }
};
