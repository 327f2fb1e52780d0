/*
 * Renders one audio block. It reads the host transport and tracks held keys, lets the phrase
 * engine produce pad events, and plays each event on every active root through the voices. It then
 * runs the DC blocker and limiter and records the peak. MIDI is read twice: first on a copy, to
 * find the gate and the block's new notes before anything sounds, then on the real tracker inside
 * the render loop at each message's sample. wasPlaying carries the transport state into the next
 * block.
 */
#include "Processor/Mivo1AudioProcessor.h"

namespace
{
struct HostPosition
{
    bool playing = false;
    bool hasTempo = false;
    bool hasPosition = false;
    double tempo = 120.0;
    double ppq = 0.0;
    int numerator = 4;
    int denominator = 4;
};

// Fills a HostPosition from the play head and keeps each default where the value is absent. A
// non-finite tempo or position counts as absent, and the tempo is clamped to 20–999, so 1500 reads
// as 999. The time signature is copied unchecked; processBlock validates it.
HostPosition readHostPosition (juce::AudioPlayHead* playHead)
{
    HostPosition host;

    if (playHead == nullptr)
        return host;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return host;

    host.playing = position->getIsPlaying();

    if (const auto tempo = position->getBpm(); tempo.hasValue() && std::isfinite (*tempo))
    {
        host.tempo = juce::jlimit (20.0, 999.0, *tempo);
        host.hasTempo = true;
    }

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        host.ppq = *ppq;
        host.hasPosition = true;
    }

    if (const auto signature = position->getTimeSignature(); signature.hasValue())
    {
        host.numerator = signature->numerator;
        host.denominator = signature->denominator;
    }

    return host;
}

// Passing false leaves out a note-on of velocity zero, so it is not taken as a key press.
bool isNoteOnWithVelocity (const juce::MidiMessage& message) noexcept
{
    return message.isNoteOn (false);
}

// A raw parameter value, or its fallback when the parameter is missing or not finite.
float rawOr (const std::atomic<float>* raw, float fallback) noexcept
{
    if (raw == nullptr)
        return fallback;

    const auto value = raw->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : fallback;
}

// Truncates towards zero and clamps to 0..highest: 2.7 gives 2, -0.5 gives 0, and 9 with highest 3
// gives 3.
int choiceOr (const std::atomic<float>* raw, float fallback, int highest) noexcept
{
    return juce::jlimit (0, highest, (int) rawOr (raw, fallback));
}

// The notes that start sounding in this block: the first eight note-ons of keys not already down.
struct NewNotes
{
    int notes[maxActiveRoots]{};
    int offsets[maxActiveRoots]{};
    int count = 0;
};
}

void Mivo1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // Cleared first, so the early return below leaves silence and a zero peak.
    buffer.clear();
    outputPeakLevel = 0.0f;

    if (restoringState.load())
        return;

    if (heldNoteResetRequested.exchange (false))
    {
        heldNotes.reset();
        std::fill (std::begin (activeRoots), std::end (activeRoots), 0);
        activeRootCount = 0;
        publishActiveRoots();
    }

    const auto host = readHostPosition (getPlayHead());

    // Keys held while the transport is stopped are dropped after five seconds without a new note-on.
    if (host.playing)
    {
        idleSamples = 0.0;
    }
    else if (wasPlaying)
    {
        // idleSamples is both flag and counter. On the block where playback stops, it becomes 1
        // only if a key is still held, which starts the count; 0 means no count runs.
        idleSamples = heldNotes.anyNoteHeld() ? 1.0 : 0.0;
    }
    else if (idleSamples > 0.0)
    {
        const auto hasNoteOn =
            std::any_of (midi.begin(), midi.end(),
                         [] (const juce::MidiMessageMetadata& m) { return isNoteOnWithVelocity (m.getMessage()); });

        // A note-on restarts the wait. Otherwise the block length is added, and past five seconds
        // of samples the keys, roots and voices are cleared: 240000 samples at 48 kHz, about 469
        // blocks of 512.
        if (hasNoteOn)
        {
            idleSamples = 0.0;
        }
        else if ((idleSamples += numSamples) > 5.0 * sampleRate)
        {
            heldNotes.reset();
            activeRootCount = 0;
            voices.reset();
            publishActiveRoots();
            idleSamples = 0.0;
        }
    }

    // Find the gate and the block's new notes on a copy, before the real tracker sees the MIDI.
    NewNotes newNotes;
    // Working on a copy leaves heldNotes at its block-start state until the render loop feeds it
    // each message at its own sample.
    auto scan = heldNotes;
    auto gate = scan.anyNoteHeld();

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        // A key counts as new only if the copy does not already hold it, and entries past
        // maxActiveRoots are ignored.
        if (isNoteOnWithVelocity (message) && ! scan.isNoteHeld (message.getNoteNumber()) &&
            newNotes.count < maxActiveRoots)
        {
            newNotes.notes[newNotes.count] = message.getNoteNumber();
            // Clamped into the block: a negative position gives 0, 700 in a 512-sample block gives
            // 511, and an empty block gives 0.
            newNotes.offsets[newNotes.count] =
                metadata.samplePosition < 0 ? 0 : juce::jmin (metadata.samplePosition, juce::jmax (0, numSamples - 1));
            ++newNotes.count;
        }

        scan.processMessage (message);
        // The gate opens if a key is held at the start or after any message, so a key pressed and
        // released within the block still opens it.
        gate = gate || scan.anyNoteHeld();
    }

    // The engine runs on its own clock with no host position, or while keys are held and the
    // transport is stopped. A change either way asks for a resync.
    const auto freeRun = ! host.hasPosition || (gate && ! host.playing);

    if (freeRun != freeRunning)
    {
        freeRunning = freeRun;
        resyncRequested = true;
    }

    const auto blockBpm = host.hasTempo ? host.tempo : 120.0;
    const auto numerator = (host.numerator >= 1 && host.numerator <= 64) ? host.numerator : 4;
    // Out-of-range parts fall back to 4: 7/8 stays, 5/6 becomes 5/4 and 0/4 becomes 4/4.
    const auto denominator = (host.denominator >= 1 && host.denominator <= 64 && juce::isPowerOfTwo (host.denominator))
                                 ? host.denominator
                                 : 4;
    bpm = blockBpm;
    anyNoteHeld = gate;
    timeSigNumerator = numerator;
    timeSigDenominator = denominator;

    // Before the playback resets: voices that a restore stops start again with the restored sound.
    const auto& raw = rawParameterValues;
    voices.setParameters (choiceOr (raw[rawOscillator], 1.0f, 3), rawOr (raw[rawCutoff], 0.65f),
                          rawOr (raw[rawDecay], 0.25f), juce::jlimit (0.0f, 1.0f, rawOr (raw[rawVolume], 0.8f)));

    // A state change resets voices and playback, which covers a pending resync, so that request is
    // dropped.
    if (stateChanged.exchange (false))
    {
        voices.reset();
        engine.resetPlayback();
        resyncRequested = false;
    }
    else if (resyncRequested.exchange (false))
    {
        engine.resetPlayback();
    }

    // The phrase restarts at the first new key's sample. With no new key, a transport start with
    // keys already held restarts it at sample 0.
    if (newNotes.count > 0)
        engine.requestRetrigger (newNotes.offsets[0]);
    else if (gate && host.playing && ! wasPlaying)
        engine.requestRetrigger (0);

    const auto below = gridDirection.load() != 0;
    const auto phrase = getPhraseSettings();
    engine.configure (phrase.division, phrase.density, phrase.leap, phrase.rhythm, phrase.seed, phrase.allowed,
                      phrase.feel);

    EngineEvent events[PhraseEngine::maxEventsPerBlock];
    const auto numEvents =
        engine.renderBlockEvents (numSamples, gate, freeRun, blockBpm, numerator, denominator,
                                  host.hasPosition ? host.ppq : 0.0, events, PhraseEngine::maxEventsPerBlock);

    const auto playOnRoot = [&] (int root, int pad, float velocity)
    {
        // Roots above 127 sound at zero. Otherwise the event velocity is scaled by the key's
        // velocity and clamped to 0..1.
        const auto rootVelocity = root > 127 ? 0.0f : heldNotes.getNoteVelocity (root);
        voices.noteOn (root, padNoteForRoot (root, pad, below), juce::jlimit (0.0f, 1.0f, velocity * rootVelocity));
    };

    const auto isActiveRoot = [this] (int note)
    { return std::find (activeRoots, activeRoots + activeRootCount, note) != activeRoots + activeRootCount; };

    // Render the voices in segments, so every MIDI event and note start lands on its own sample.
    const auto clampPosition = [numSamples] (int position) { return juce::jlimit (0, numSamples, position); };
    auto nextMidi = midi.begin();
    // nextNewNote starts at 1 because the first new key is played through the active roots by the
    // event that its retrigger produces.
    int nextEvent = 0, nextNewNote = 1, position = 0;
    bool captured = false;
    int capturedPad = 0;
    float capturedVelocity = 1.0f;

    // After position reaches the block end, the loop goes on until every message and event is
    // used; clampPosition pins late ones to numSamples, where they are consumed.
    while (position < numSamples || nextMidi != midi.end() || nextEvent < numEvents)
    {
        auto target = numSamples;

        if (nextMidi != midi.end())
            target = juce::jmin (target, clampPosition ((*nextMidi).samplePosition));

        if (nextEvent < numEvents)
            target = juce::jmin (target, clampPosition (events[nextEvent].sampleOffset));

        if (target > position)
        {
            voices.render (buffer, position, target - position);
            position = target;
        }

        // Roots are recomputed only when the tracker reports a change.
        for (; nextMidi != midi.end() && clampPosition ((*nextMidi).samplePosition) <= position; ++nextMidi)
            if (heldNotes.processMessage ((*nextMidi).getMessage()))
                updateActiveRoots();

        auto eventHere = false;

        for (; nextEvent < numEvents && clampPosition (events[nextEvent].sampleOffset) <= position; ++nextEvent)
        {
            const auto& event = events[nextEvent];
            const auto offset = clampPosition (event.sampleOffset);
            eventHere = eventHere || offset == position;

            // The note the first new key retriggered is what the block's later new keys catch up with.
            if (! captured && newNotes.count > 0 && offset == newNotes.offsets[0])
            {
                captured = true;
                capturedPad = event.pad;
                capturedVelocity = event.velocity;
            }

            for (int r = 0; r < activeRootCount; ++r)
                playOnRoot (activeRoots[r], event.pad, event.velocity);
        }

        // A later new key that has become a root gets the captured note, unless an event at this
        // very sample already played on it. Before the capture it gets nothing.
        for (; nextNewNote < newNotes.count && newNotes.offsets[nextNewNote] <= position; ++nextNewNote)
            if (! eventHere && captured && isActiveRoot (newNotes.notes[nextNewNote]))
                playOnRoot (newNotes.notes[nextNewNote], capturedPad, capturedVelocity);
    }

    // Only the first two channels pass the DC blocker.
    dcBlocker.process (buffer, juce::jmin (numChannels, 2));
    limiter.process (buffer);
    outputPeakLevel = measurePeakLevel (buffer);

    publishActiveRoots();
    wasPlaying = host.playing;
}

// Reads the phrase parameters with fallbacks. The allowed pads are the mask of the direction that
// gridDirection picks, limited to the current scale's intervals for that direction.
PhraseConfig Mivo1AudioProcessor::getPhraseSettings() const noexcept
{
    const auto& raw = rawParameterValues;
    const auto below = gridDirection.load() != 0;

    PhraseConfig settings;
    settings.division = choiceOr (raw[rawDivision], 2.0f, 3);
    settings.feel = choiceOr (raw[rawDivisionModifier], 0.0f, 2);
    settings.density = rawOr (raw[rawDensity], 0.45f);
    settings.leap = rawOr (raw[rawLeap], 0.35f);
    settings.rhythm = rawOr (raw[rawRhythm], 0.3f);
    settings.seed = seed.load();
    settings.allowed = (below ? belowMask.load() : aboveMask.load()) & scaleIntervalMask (scaleIndex.load(), below);
    return settings;
}
