/*
 * Tests the audio block of Mivo1AudioProcessor: the tempo and time signature it publishes from the
 * host's play head, which parameters reshape the phrase, and how pad notes fold into the MIDI
 * range. Further tests cover how MIDI keys set the gate and the active roots, that blocks allocate
 * nothing, and that a state restore is silent while running and exact afterwards. The last check
 * how keys pressed inside one block line up with engine events. Each test drives processBlock
 * directly with hand-built MIDI, and FixedPlayHead supplies the host position. ProcessorTestAccess
 * and EngineTestAccess read internals, and runDeferredWork runs the processor's deferred work at
 * the points the test chooses.
 */
#include "AllocationCounter.h"
#include "Processor/Engine/PhraseGenerator.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "ProcessorTestAccess.h"

#include "EngineTestAccess.h"
#include "FixedPlayHead.h"
#include "ParameterValues.h"

#include <gtest/gtest.h>

#include <tuple>

using ParameterValues::setRealValue;

namespace
{
// Clearing the MIDI after each block means the next call sees only the events the test adds for
// it.
void renderBlock (Mivo1AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    p.processBlock (buffer, midi);
    midi.clear();
}
}

TEST (AudioBlock, PublishesTheTempoAndTimeSignatureWithTheirFallbacks)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double tempo;
        int numerator, denominator;
        double bpm;
        int expectedNumerator, expectedDenominator;
    };

    // The cases show the fallbacks. Tempo is clamped to 20..999, and NaN gives 120. A numerator
    // outside 1..64 (0 or 65) becomes 4. A denominator that is not a power of two, or is above 64
    // (6 or 128), becomes 4, while 64/64 is kept.
    const Case cases[] = {
        { 10.0, 4, 4, 20.0, 4, 4 },   { 2000.0, 4, 4, 999.0, 4, 4 },  { nan, 4, 4, 120.0, 4, 4 },
        { 97.5, 3, 6, 97.5, 3, 4 },   { 120.0, 0, 8, 120.0, 4, 8 },   { 120.0, 65, 4, 120.0, 4, 4 },
        { 120.0, 7, 8, 120.0, 7, 8 }, { 120.0, 5, 128, 120.0, 5, 4 }, { 120.0, 64, 64, 120.0, 64, 64 },
    };

    Mivo1AudioProcessor processor;
    FixedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        // Resetting info means no field left over from the previous case leaks into this one.
        playHead.info = {};
        playHead.info.setBpm (c.tempo);
        playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ c.numerator, c.denominator });
        playHead.info.setPpqPosition (0.0);
        renderBlock (processor, buffer, midi);

        EXPECT_DOUBLE_EQ (ProcessorTestAccess::audioBlock (processor).getBpm(), c.bpm) << c.tempo;
        EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getTimeSigNumerator(), c.expectedNumerator)
            << c.numerator << "/" << c.denominator;
        EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getTimeSigDenominator(), c.expectedDenominator)
            << c.numerator << "/" << c.denominator;
    }

    // Without a play head, the block falls back to 120 bpm in 4/4.
    processor.setPlayHead (nullptr);
    renderBlock (processor, buffer, midi);
    EXPECT_DOUBLE_EQ (ProcessorTestAccess::audioBlock (processor).getBpm(), 120.0);
    EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getTimeSigNumerator(), 4);
    EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getTimeSigDenominator(), 4);
}

// The phrase settings follow every parameter the table says shapes the phrase, and no other; "preset" loads a whole
// patch, which is no move of one parameter.
TEST (AudioBlock, PhraseSettingsFollowTheParametersThatShapeThePhrase)
{
    // The tuple lets all of the phrase fields be compared in a single expression.
    const auto settingsOf = [] (const PhraseConfig& c)
    { return std::make_tuple (c.division, c.feel, c.density, c.leap, c.rhythm, c.seed, c.allowed); };

    for (const auto& row : parameterTable)
    {
        if (juce::String (row.id) == ParameterIds::preset)
            continue;

        SCOPED_TRACE (row.id);
        Mivo1AudioProcessor processor;
        const auto& block = ProcessorTestAccess::audioBlock (processor);
        auto& parameter = *processor.getParameterTree().getParameter (row.id);
        const auto before = settingsOf (block.getPhraseSettings());

        // Moving the parameter to the far end of its range guarantees a change. The test then
        // requires a phrase change exactly when the table marks the row as shaping the phrase,
        // which catches both a missed and an extra dependency.
        parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
        EXPECT_EQ (settingsOf (block.getPhraseSettings()) != before, row.shapesPhrase);
    }
}

TEST (AudioBlock, PadNotesFoldIntoTheMidiRangeKeepingTheirPitchClass)
{
    struct Case
    {
        int root, pad;
        bool below;
        int note;
    };

    // The root is clamped to 0..127 (200 becomes 127, -4 becomes 0) and the pad to 0..48 (60
    // becomes 48). The pad is then added or subtracted, and the result moved by octaves into
    // 0..127. For example, 120 + 20 = 140 drops an octave to 128 and then another to 116, and 0 -
    // 1 = -1 rises to 11.
    const Case cases[] = {
        { 60, 7, false, 67 },    { 60, 7, true, 53 },    { 120, 20, false, 116 }, { 10, 15, true, 7 },
        { 127, 48, false, 127 }, { 127, 1, false, 116 }, { 0, 48, true, 0 },      { 5, 12, true, 5 },
        { 0, 1, true, 11 },      { 60, 60, false, 108 }, { 200, 0, false, 127 },  { -4, 3, false, 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (padNoteForRoot (c.root, c.pad, c.below), c.note) << c.root << " " << c.pad << " " << c.below;
        // The double modulo keeps the expected pitch class in 0..11 even when the sum is negative.
        EXPECT_EQ (padNoteForRoot (c.root, c.pad, c.below) % 12,
                   ((juce::jlimit (0, 127, c.root) + (c.below ? -1 : 1) * juce::jlimit (0, 48, c.pad)) % 12 + 12) % 12);
    }
}

TEST (AudioBlock, GateRootsAndFirstRootFollowTheBlocksMidi)
{
    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int roots[maxActiveRoots];

    // Pressed and released inside one block: the gate opens for that block, no root remains.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 20);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 200);
    renderBlock (processor, buffer, midi);
    EXPECT_TRUE (processor.getAudioBlock().isAnyNoteHeld());
    // read fills the array and returns how many roots it wrote.
    EXPECT_EQ (processor.getAudioBlock().getActiveRoots().read (roots), 0);
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);

    // The next block has no events, so the gate closes.
    renderBlock (processor, buffer, midi);
    EXPECT_FALSE (processor.getAudioBlock().isAnyNoteHeld());

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80), 300);
    renderBlock (processor, buffer, midi);
    // Roots are listed in the order their keys were pressed.
    ASSERT_EQ (processor.getAudioBlock().getActiveRoots().read (roots), 2);
    EXPECT_EQ (roots[0], 60);
    EXPECT_EQ (roots[1], 67);
    // The velocity sits above the low 8 bits, and the low byte holds the key plus one: 61 for key
    // 60. With no root, the packed value is 0, as the checks after the reset show.
    EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getActiveRoots().getFirstRootPacked(), (100 << 8) | 61);
    EXPECT_GT (processor.getAudioBlock().getOutputPeakLevel(), 0.0f);
    EXPECT_LE (processor.getAudioBlock().getOutputPeakLevel(), 1.0f);

    // A host reset drops every key at the next block.
    processor.reset();
    renderBlock (processor, buffer, midi);
    EXPECT_EQ (processor.getAudioBlock().getActiveRoots().read (roots), 0);
    EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getActiveRoots().getFirstRootPacked(), 0);
    EXPECT_FALSE (processor.getAudioBlock().isAnyNoteHeld());
}

TEST (AudioBlock, AllocatesNothingWithEightKeysAndChangingSettings)
{
    Mivo1AudioProcessor processor;
    FixedPlayHead playHead;
    playHead.info.setIsPlaying (true);
    playHead.info.setBpm (140.0);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 7, 8 });
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    // With every pad allowed, division 3 and full density, the phrase is as busy as these settings
    // make it.
    processor.getPatchModel().setAboveGridMask (PadMasks::allPads);
    setRealValue (processor, ParameterIds::division, 3.0f);
    setRealValue (processor, ParameterIds::density, 1.0f);
    ProcessorTestAccess::runDeferredWork (processor);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Reserving 4096 bytes up front means the buffer need not grow while a block is being counted.
    midi.ensureSize (4096);
    std::size_t allocations = 0;

    for (int block = 0; block < 400; ++block)
    {
        // The position in beats is samples divided by the rate, times beats per second. Block 100,
        // for example, is 51200 / 48000 s × 140 / 60, about 2.49 beats.
        playHead.info.setPpqPosition (block * 512 / 48000.0 * 140.0 / 60.0);

        // Every 100 blocks, eight keys go down 50 samples apart, alternating between channels 1
        // and 2. The keys run from 40 in steps of 5 and shift up by one with each wave.
        if (block % 100 == 0)
            for (int k = 0; k < 8; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1 + k % 2, 40 + 5 * k + block / 100, (juce::uint8) 100),
                               k * 50);
        // Ten blocks before each new wave, controller 123 is sent on channel 1.
        if (block % 100 == 90)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 10);
        // Every 37 blocks, controller 64 on channel 2 is set to 127 on even blocks and to 0 on odd
        // ones.
        if (block % 37 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 64, block % 2 ? 0 : 127), 5);

        {
            // Only allocations made inside processBlock are counted. The parameter changes and
            // deferred work below happen outside this scope.
            const ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.getCount();
        }

        midi.clear();

        // Every 25 blocks the oscillator, rhythm and scale change, cycling through 4 oscillator
        // values and 8 scales.
        if (block % 25 == 0)
        {
            setRealValue (processor, ParameterIds::oscillator, (float) (block / 25 % 4));
            setRealValue (processor, ParameterIds::rhythm, (float) (block % 3) / 2.0f);
            processor.getPatchModel().setScaleIndex (block / 25 % 8);
            ProcessorTestAccess::runDeferredWork (processor);
        }
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_LE (buffer.getMagnitude (0, 512), 1.0f);
}

TEST (AudioBlock, IsSilentWhileAStateIsRestoredAndStartsCleanAfterIt)
{
    Mivo1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setRealValue (processor, ParameterIds::density, 1.0f);
    ProcessorTestAccess::runDeferredWork (processor);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Density is changed after saving, so that applying the saved state has something to undo.
    setRealValue (processor, ParameterIds::density, 0.9f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (processor, buffer, midi);
    ASSERT_GT (buffer.getMagnitude (0, 512), 0.0f);

    // A block that runs while a restore applies the patch is silent, and its MIDI is not looked at.
    auto& block = ProcessorTestAccess::audioBlockToRestore (processor);
    // beginRestore and endRestore bracket the block the same way a restore in progress would.
    block.beginRestore();
    juce::AudioBuffer<float> during (2, 512);
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    processor.processBlock (during, notes);
    block.endRestore();
    EXPECT_EQ (during.getMagnitude (0, 512), 0.0f);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The count confirms that exactly one restore was applied.
    EXPECT_EQ (processor.getPatchControl().getStateRestoreCount(), 1);

    int roots[maxActiveRoots];
    renderBlock (processor, buffer, midi);
    ASSERT_EQ (processor.getAudioBlock().getActiveRoots().read (roots), 1);
    EXPECT_EQ (roots[0], 60); // the key pressed during the restore was never seen
}

TEST (AudioBlock, BlocksRightAfterARestorePlayWhatTheSavedProcessorPlays)
{
    juce::AudioBuffer<float> silent (2, 512);
    juce::MidiBuffer none;

    // Each processor plays a preset of its own, with the phrase its settings ask for.
    const auto settledOn = [&] (Mivo1AudioProcessor& processor, int preset)
    {
        processor.prepareToPlay (48000.0, 512);
        processor.getPatchControl().forceLoadFactoryPreset (preset);
        setRealValue (processor, ParameterIds::density, 1.0f);
        processor.processBlock (silent, none);
        ProcessorTestAccess::runDeferredWork (processor);
    };

    const auto playKey = [] (Mivo1AudioProcessor& processor)
    {
        // A whole number of blocks: a buffer's samples start undefined, and a tail no block wrote would be compared.
        juce::AudioBuffer<float> played (2, 94 * 512), block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        for (int position = 0; position + 512 <= played.getNumSamples(); position += 512)
        {
            processor.processBlock (block, midi);
            midi.clear();

            for (int c = 0; c < 2; ++c)
                played.copyFrom (c, position, block, c, 0, 512);
        }

        return played;
    };

    Mivo1AudioProcessor source;
    settledOn (source, 3);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    source.reset();

    // The target's own phrase is still being asked for when the state arrives, and the message thread ticks once
    // before the first block.
    Mivo1AudioProcessor target;
    // A different preset and a changed leap, with one block run, leave the target's own phrase
    // request pending when the saved state arrives.
    settledOn (target, 17);
    setRealValue (target, ParameterIds::leap, 0.9f);
    target.processBlock (silent, none);
    target.setStateInformation (state.getData(), (int) state.getSize());
    ProcessorTestAccess::runDeferredWork (target);

    const auto expected = playKey (source);
    const auto played = playKey (target);
    ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f);

    // The comparison is exact, so any difference in the target's phrase or voice state after the
    // restore shows up at the sample where it first appears.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < played.getNumSamples(); ++i)
            ASSERT_EQ (played.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

namespace
{
// Sixteenth triplets (a step every 8 ticks), every step sounding on time, pads 0 and 7; at 125 bpm and 48 kHz a
// tick is 480 samples, so step tick 8 starts exactly at sample 3840 of a block from position 0.
struct CaptureFixture
{
    CaptureFixture()
    {
        playHead.info.setIsPlaying (true);
        playHead.info.setBpm (125.0);
        playHead.info.setPpqPosition (0.0);
        playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 4, 4 });
        processor.setPlayHead (&playHead);
        // A 7680-sample block is 16 ticks of 480 samples, so it covers the steps at ticks 0 and 8.
        processor.prepareToPlay (48000.0, 7680);

        for (const auto& [id, value] :
             { std::pair{ ParameterIds::division, 3.0f }, std::pair{ ParameterIds::feel, 2.0f },
               std::pair{ ParameterIds::density, 1.0f }, std::pair{ ParameterIds::leap, 1.0f },
               std::pair{ ParameterIds::rhythm, 0.0f } })
            setRealValue (processor, id, value);

        // Only pads 0 and 7 may sound, a mask that seedWithDifferentPadsAtTicks0And8 also uses.
        processor.getPatchModel().setAboveGridMask (allowed);
        processor.getPatchModel().setSeed (seedWithDifferentPadsAtTicks0And8());

        juce::AudioBuffer<float> silent (2, 512);
        juce::MidiBuffer none;
        // One block and the deferred work make the phrase for these settings ready before any key
        // is pressed.
        processor.processBlock (silent, none);
        ProcessorTestAccess::runDeferredWork (processor);
    }

    // A seed whose phrase plays different pads at ticks 0 and 8, so the test can tell which one a root took.
    int seedWithDifferentPadsAtTicks0And8()
    {
        PhraseConfig config;
        config.division = 3;
        config.feel = 2;
        config.density = 1.0f;
        config.leap = 1.0f;
        config.rhythm = 0.0f;
        config.allowed = allowed;
        auto slot = std::make_unique<PhraseSlot>();

        // Seeds are tried from 1 upward with the same settings as the processor. The loop has no
        // bound and returns the first seed whose phrase differs between the two entries.
        for (config.seed = 1;; ++config.seed)
        {
            generatePhrase (*slot, config);
            padAt0 = slot->variants[0][0].pad;
            padAt8 = slot->variants[0][8].pad;

            if (padAt0 != padAt8)
                return config.seed;
        }
    }

    // One block in which key 60 goes down at sample 10 and key 64 at the given sample.
    void pressTwoKeys (int blockSize, int secondKeyOffset)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), secondKeyOffset);
        processor.processBlock (buffer, midi);
    }

    // Finds the voice holding this root and converts its frequency to a MIDI note as 69 +
    // 12·log2(f / 440). For example, 440 Hz gives 69 and 261.6 Hz gives 60. Returns -1 when no
    // voice holds the root.
    int noteOfRoot (int root) const
    {
        const auto& bank = ProcessorTestAccess::voices (processor);

        for (int i = 0; i < 8; ++i)
            if (EngineTestAccess::getVoiceRoot (bank, i) == root)
                return juce::roundToInt (69.0 + 12.0 * std::log2 (EngineTestAccess::getCurrentFrequency (
                                                                      EngineTestAccess::getVoice (bank, i)) /
                                                                  440.0));

        return -1;
    }

    // Bit 0 and bit 7 allow pads 0 and 7.
    static constexpr PadMask allowed = 1 | (PadMask (1) << 7);
    Mivo1AudioProcessor processor;
    FixedPlayHead playHead;
    int padAt0 = 0, padAt8 = 0;
};
}

TEST (AudioBlock, LaterKeysOfABlockCatchUpWithTheNoteTheFirstKeyRetriggered)
{
    CaptureFixture fixture;
    // Both keys go down long before the tick 8 step at sample 3840, so both take the pad of tick
    // 0.
    fixture.pressTwoKeys (1000, 300);

    EXPECT_EQ (fixture.noteOfRoot (60), 60 + fixture.padAt0);
    EXPECT_EQ (fixture.noteOfRoot (64), 64 + fixture.padAt0);
}

TEST (AudioBlock, AKeyThatLandsOnAnEngineEventPlaysThatEventOnly)
{
    CaptureFixture fixture;
    // The second key lands exactly on sample 3840, where the engine's tick 8 event falls.
    fixture.pressTwoKeys (7680, 3840);

    // Both roots end on the step at tick 8; catching the second key up with the first key's note would have
    // left it on the note of tick 0.
    EXPECT_EQ (fixture.noteOfRoot (60), 60 + fixture.padAt8);
    EXPECT_EQ (fixture.noteOfRoot (64), 64 + fixture.padAt8);
}

TEST (ActiveRootSet, ProcessorWithoutKeysHasNoRoots)
{
    Mivo1AudioProcessor processor;
    int notes[maxActiveRoots]{};

    // Reading the roots of a processor with no keys allocates nothing.
    const ScopedAllocationCounter allocations;
    EXPECT_EQ (processor.getAudioBlock().getActiveRoots().read (notes), 0);
    EXPECT_EQ (ProcessorTestAccess::audioBlock (processor).getActiveRoots().getFirstRootPacked(), 0);
    EXPECT_EQ (allocations.getCount(), 0u);
}
