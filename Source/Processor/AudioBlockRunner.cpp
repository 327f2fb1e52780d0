#include "Processor/AudioBlockRunner.h"

// The transport of one block, as the host reports it and as the block then uses it.
struct AudioBlockRunner::BlockTransport
{
    bool playing = false;
    bool hasPosition = false;
    double ppq = 0.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
};

// The keys of one block, found on a copy of the held notes before the real tracker sees the MIDI: whether a key
// is down at any moment (the gate) and the first eight notes that start sounding, with their offsets.
struct AudioBlockRunner::BlockKeys
{
    bool gate = false;
    int notes[maxActiveRoots]{};
    int offsets[maxActiveRoots]{};
    int count = 0;
};

// Where renderVoices is in the block: the next MIDI event, engine event and new key, and the note the block's
// first new key retriggered, which the keys after it catch up with.
struct AudioBlockRunner::VoicePass
{
    const juce::MidiBuffer& midi;
    const BlockKeys& keys;
    const EngineEvent* events;
    int numEvents;
    int numSamples;
    bool below;

    juce::MidiBufferIterator nextMidi = midi.begin();
    int nextEvent = 0, nextNewNote = 1, position = 0;
    bool captured = false;
    int capturedPad = 0;
    float capturedVelocity = 1.0f;

    int clamp (int samplePosition) const noexcept { return juce::jlimit (0, numSamples, samplePosition); }

    bool hasMore() const noexcept { return position < numSamples || nextMidi != midi.end() || nextEvent < numEvents; }

    // The sample the next segment ends at: the next MIDI event's, the next engine event's or the block's end.
    int nextStop() const noexcept
    {
        auto target = numSamples;

        if (nextMidi != midi.end())
            target = juce::jmin (target, clamp ((*nextMidi).samplePosition));

        if (nextEvent < numEvents)
            target = juce::jmin (target, clamp (events[nextEvent].sampleOffset));

        return target;
    }

    void captureFirstKeyNote (const EngineEvent& event, int offset) noexcept
    {
        if (! captured && keys.count > 0 && offset == keys.offsets[0])
        {
            captured = true;
            capturedPad = event.pad;
            capturedVelocity = event.velocity;
        }
    }
};

namespace
{
bool isNoteOnWithVelocity (const juce::MidiMessage& message) noexcept
{
    return message.isNoteOn (false);
}

// A parameter's plain value, or its fallback when the parameter is missing or not finite. Patch changes set the
// parameters without telling their listeners, so the value comes from the parameter itself.
float rawOr (const juce::RangedAudioParameter* raw, float fallback) noexcept
{
    if (raw == nullptr)
        return fallback;

    const auto value = raw->convertFrom0to1 (raw->getValue());
    return std::isfinite (value) ? value : fallback;
}

bool isValidSignaturePart (int value) noexcept
{
    return value >= 1 && value <= 64;
}
}

AudioBlockRunner::AudioBlockRunner (juce::AudioProcessorValueTreeState& parameters, PhraseEngine& engineToRun,
                                    const PatchModel& patchModelToPlay, const PatchOrder& patchOrderToFollow)
    : engine (engineToRun)
    , patchModel (patchModelToPlay)
    , patchOrder (patchOrderToFollow)
{
    for (size_t i = 0; i < rawParameters.size(); ++i)
        if (parameterTable[i].isReadByAudioBlock())
            rawParameters[i] = parameters.getParameter (parameterTable[i].id);
}

float AudioBlockRunner::rawValue (int index) const noexcept
{
    return rawOr (rawParameters[(size_t) index], parameterTable[index].fallback);
}

int AudioBlockRunner::rawChoice (int index) const noexcept
{
    return juce::jlimit (0, (int) parameterTable[index].range.maximum, (int) rawValue (index));
}

void AudioBlockRunner::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    maxBlockSize = juce::jlimit (1, 4096, maximumExpectedSamplesPerBlock);
    voices.prepare (sampleRate);
    engine.prepare (sampleRate);
    limiter.prepare (sampleRate);
    dcBlocker.prepare (sampleRate);
    outputPeakLevel = 0.0f;
}

bool AudioBlockRunner::startBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    buffer.clear();
    outputPeakLevel = 0.0f;
    return ! restoringState.load();
}

void AudioBlockRunner::beginRestore() noexcept
{
    restoringState = true;
    stateChanged = true;
}

void AudioBlockRunner::endRestore() noexcept
{
    stateChanged = true;
    restoringState = false;
}

void AudioBlockRunner::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                               juce::AudioPlayHead* playHead)
{
    const auto numSamples = buffer.getNumSamples();

    resetHeldNotesWhenAsked();
    const auto transport = readTransport (playHead);
    watchForStuckNotes (transport, midi, numSamples);
    const auto keys = scanBlockKeys (midi, numSamples);
    followTransport (transport, keys);
    // Before the playback resets: voices that a restore stops start again with the restored sound.
    applyVoiceSettings();
    resetPlaybackWhenAsked();
    requestRetrigger (transport, keys);
    configureEngine();

    EngineEvent events[PhraseEngine::maxEventsPerBlock];
    const auto numEvents =
        engine.renderBlockEvents (numSamples, keys.gate, freeRunning, transport.bpm, transport.numerator,
                                  transport.denominator, transport.ppq, events, PhraseEngine::maxEventsPerBlock);

    renderVoices (buffer, midi, keys, events, numEvents);
    runOutputStage (buffer);

    activeRoots.publish (heldNotes);
    wasPlaying = transport.playing;
    transportRolling = transport.playing;
    ++blocksRun;
}

void AudioBlockRunner::resetHeldNotesWhenAsked()
{
    if (! heldNoteResetRequested.exchange (false))
        return;

    heldNotes.reset();
    activeRoots.clear (heldNotes);
}

AudioBlockRunner::BlockTransport AudioBlockRunner::readTransport (juce::AudioPlayHead* playHead)
{
    BlockTransport transport;
    const auto position =
        playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (! position.hasValue())
        return transport;

    transport.playing = position->getIsPlaying();

    if (const auto tempo = position->getBpm(); tempo.hasValue() && std::isfinite (*tempo))
        transport.bpm = juce::jlimit (20.0, 999.0, *tempo);

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        transport.ppq = *ppq;
        transport.hasPosition = true;
    }

    if (const auto signature = position->getTimeSignature(); signature.hasValue())
    {
        if (isValidSignaturePart (signature->numerator))
            transport.numerator = signature->numerator;

        if (isValidSignaturePart (signature->denominator) && juce::isPowerOfTwo (signature->denominator))
            transport.denominator = signature->denominator;
    }

    return transport;
}

// Keys held while the transport is stopped are dropped after five seconds without a new note-on.
void AudioBlockRunner::watchForStuckNotes (const BlockTransport& transport, const juce::MidiBuffer& midi,
                                           int numSamples)
{
    if (transport.playing)
    {
        idleSamples = 0.0;
        return;
    }

    if (wasPlaying)
    {
        idleSamples = heldNotes.anyNoteHeld() ? 1.0 : 0.0;
        return;
    }

    if (idleSamples <= 0.0)
        return;

    const auto hasNoteOn =
        std::any_of (midi.begin(), midi.end(),
                     [] (const juce::MidiMessageMetadata& m) { return isNoteOnWithVelocity (m.getMessage()); });

    if (hasNoteOn)
    {
        idleSamples = 0.0;
    }
    else if ((idleSamples += numSamples) > 5.0 * sampleRate)
    {
        heldNotes.reset();
        voices.reset();
        activeRoots.clear (heldNotes);
        idleSamples = 0.0;
    }
}

AudioBlockRunner::BlockKeys AudioBlockRunner::scanBlockKeys (const juce::MidiBuffer& midi, int numSamples) const
{
    BlockKeys keys;
    auto scan = heldNotes;
    keys.gate = scan.anyNoteHeld();

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (isNoteOnWithVelocity (message) && ! scan.isNoteHeld (message.getNoteNumber()) &&
            keys.count < maxActiveRoots)
        {
            keys.notes[keys.count] = message.getNoteNumber();
            keys.offsets[keys.count] =
                metadata.samplePosition < 0 ? 0 : juce::jmin (metadata.samplePosition, juce::jmax (0, numSamples - 1));
            ++keys.count;
        }

        scan.processMessage (message);
        keys.gate = keys.gate || scan.anyNoteHeld();
    }

    return keys;
}

// Runs free without a song position, or while keys are held on a stopped transport; publishes what the editor
// shows of the transport.
void AudioBlockRunner::followTransport (const BlockTransport& transport, const BlockKeys& keys)
{
    const auto freeRun = ! transport.hasPosition || (keys.gate && ! transport.playing);

    if (freeRun != freeRunning)
    {
        freeRunning = freeRun;
        resyncRequested = true;
    }

    bpm = transport.bpm;
    anyNoteHeld = keys.gate;
    timeSigNumerator = transport.numerator;
    timeSigDenominator = transport.denominator;
}

void AudioBlockRunner::resetPlaybackWhenAsked()
{
    // The sound starts clean: what the voices and the output stage kept of the sound before is gone.
    if (stateChanged.exchange (false))
    {
        voices.reset();
        limiter.reset();
        dcBlocker.reset();
        engine.resetPlayback();
        resyncRequested = false;
    }
    else if (resyncRequested.exchange (false))
    {
        engine.resetPlayback();
    }
}

// A new key, or a transport starting with keys held, sounds the phrase's next note at once.
void AudioBlockRunner::requestRetrigger (const BlockTransport& transport, const BlockKeys& keys)
{
    if (keys.count > 0)
        engine.requestRetrigger (keys.offsets[0]);
    else if (keys.gate && transport.playing && ! wasPlaying)
        engine.requestRetrigger (0);
}

void AudioBlockRunner::applyVoiceSettings()
{
    constexpr auto oscillator = ParameterIds::indexOf (ParameterIds::oscillator);
    constexpr auto cutoff = ParameterIds::indexOf (ParameterIds::cutoff);
    constexpr auto decay = ParameterIds::indexOf (ParameterIds::decay);
    constexpr auto volume = ParameterIds::indexOf (ParameterIds::volume);

    voices.setParameters (rawChoice (oscillator), rawValue (cutoff), rawValue (decay),
                          juce::jlimit (0.0f, 1.0f, rawValue (volume)));
}

void AudioBlockRunner::configureEngine()
{
    // Counted before the settings are read: a phrase published while they are read may be of newer ones. Settings
    // read while another thread writes the patch may be half of each: the next block reads them again.
    const auto publishedBeforeReading = engine.getPhrasesPublishedAhead();
    const auto token = patchOrder.beginRead();
    const auto settings = getPhraseSettings();

    if (patchOrder.isReadWhole (token))
        engine.configure (settings, publishedBeforeReading);
}

PhraseConfig AudioBlockRunner::getPhraseSettings() const noexcept
{
    constexpr auto division = ParameterIds::indexOf (ParameterIds::division);
    constexpr auto density = ParameterIds::indexOf (ParameterIds::density);
    constexpr auto leap = ParameterIds::indexOf (ParameterIds::leap);
    constexpr auto rhythm = ParameterIds::indexOf (ParameterIds::rhythm);
    constexpr auto feel = ParameterIds::indexOf (ParameterIds::feel);
    const auto below = patchModel.getGridDirection() != 0;

    PhraseConfig settings;
    settings.division = rawChoice (division);
    settings.density = rawValue (density);
    settings.leap = rawValue (leap);
    settings.rhythm = rawValue (rhythm);
    settings.seed = patchModel.getSeed();
    settings.allowed = (below ? patchModel.getBelowGridMask() : patchModel.getAboveGridMask()) &
                       scaleIntervalMask (patchModel.getScaleIndex(), below);
    settings.feel = rawChoice (feel);
    return settings;
}

// Renders the voices in segments, so every MIDI event and note start lands on its own sample. A new key of the
// block that is not the first catches up with the note the first one retriggered.
void AudioBlockRunner::renderVoices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                     const BlockKeys& keys, const EngineEvent* events, int numEvents)
{
    VoicePass pass{ midi, keys, events, numEvents, buffer.getNumSamples(), patchModel.getGridDirection() != 0 };

    while (pass.hasMore())
    {
        renderUpTo (buffer, pass, pass.nextStop());
        followMidiUpTo (pass);
        const auto eventHere = playEventsUpTo (pass);
        catchUpNewKeys (pass, eventHere);
    }
}

void AudioBlockRunner::renderUpTo (juce::AudioBuffer<float>& buffer, VoicePass& pass, int target)
{
    if (target > pass.position)
    {
        voices.render (buffer, pass.position, target - pass.position);
        pass.position = target;
    }
}

void AudioBlockRunner::followMidiUpTo (VoicePass& pass)
{
    for (; pass.nextMidi != pass.midi.end() && pass.clamp ((*pass.nextMidi).samplePosition) <= pass.position;
         ++pass.nextMidi)
        if (heldNotes.processMessage ((*pass.nextMidi).getMessage()))
            activeRoots.follow (heldNotes, voices);
}

// Plays the phrase's events due by now on every root; true when one of them falls on this very sample.
bool AudioBlockRunner::playEventsUpTo (VoicePass& pass)
{
    auto eventHere = false;

    for (; pass.nextEvent < pass.numEvents && pass.clamp (pass.events[pass.nextEvent].sampleOffset) <= pass.position;
         ++pass.nextEvent)
    {
        const auto& event = pass.events[pass.nextEvent];
        const auto offset = pass.clamp (event.sampleOffset);
        eventHere = eventHere || offset == pass.position;
        pass.captureFirstKeyNote (event, offset);

        for (int r = 0; r < activeRoots.size(); ++r)
            playOnRoot (activeRoots[r], event.pad, event.velocity, pass.below);
    }

    return eventHere;
}

void AudioBlockRunner::catchUpNewKeys (VoicePass& pass, bool eventHere)
{
    const auto& keys = pass.keys;

    for (; pass.nextNewNote < keys.count && keys.offsets[pass.nextNewNote] <= pass.position; ++pass.nextNewNote)
        if (! eventHere && pass.captured && activeRoots.contains (keys.notes[pass.nextNewNote]))
            playOnRoot (keys.notes[pass.nextNewNote], pass.capturedPad, pass.capturedVelocity, pass.below);
}

void AudioBlockRunner::playOnRoot (int root, int pad, float velocity, bool below)
{
    const auto rootVelocity = root > 127 ? 0.0f : heldNotes.getNoteVelocity (root);
    voices.noteOn (root, padNoteForRoot (root, pad, below), juce::jlimit (0.0f, 1.0f, velocity * rootVelocity));
}

void AudioBlockRunner::runOutputStage (juce::AudioBuffer<float>& buffer)
{
    dcBlocker.process (buffer, juce::jmin (buffer.getNumChannels(), 2));
    limiter.process (buffer);
    outputPeakLevel = measurePeakLevel (buffer);
}
