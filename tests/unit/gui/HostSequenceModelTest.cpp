#include "Editor/EditHistory.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include "FakeVst3Host.h"
#include "FixedPlayHead.h"
#include "ProcessorTestAccess.h"
#include "RealtimeThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <vector>

// Random sequences of what hosts and musicians do (programs, moves of "Preset" and of other parameters, saves,
// restores, the editor's preset steps and undo), each from one of the threads hosts call from, with blocks between
// or none. However they come, the end is that of a plain model that takes the same steps one by one, the last
// change winning: in what the host reads, in the saved state and in the sound.

namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

enum class Verb
{
    program,
    presetMove,
    parameterMove,
    save,
    restore,
    editorStep,
    undo,
    messageTick
};

// Where a step comes from: a host's thread of its own, the message thread, the start of a block on a real-time
// thread (automation, or a program JUCE's wrapper passes on there), or the start of a block on a thread of normal
// priority (an offline bounce).
enum class Caller
{
    hostThread,
    messageThread,
    realtimeBlock,
    offlineBlock
};

struct Step
{
    Verb verb = Verb::messageTick;
    Caller caller = Caller::messageThread;
    int number = 0; // the program, the preset, the parameter, the save slot or the step's direction
    float value = 0.0f;
    int blocksAfter = 0;

    juce::String describe() const
    {
        static const char* callers[] = { "host thread", "message thread", "real-time block", "offline block" };
        juce::String text;

        switch (verb)
        {
            case Verb::program:
                text << "program " << number;
                break;
            case Verb::presetMove:
                text << "move Preset to " << number;
                break;
            case Verb::parameterMove:
                text << "move " << ParameterIds::all[number] << " to " << value;
                break;
            case Verb::save:
                text << "save " << number;
                break;
            case Verb::restore:
                text << "restore " << number;
                break;
            case Verb::editorStep:
                text << "editor steps the preset " << (number > 0 ? "up" : "down");
                break;
            case Verb::undo:
                text << "editor undo";
                break;
            case Verb::messageTick:
                text << "message thread runs its deferred work";
                break;
        }

        return text << " (" << callers[(int) caller]
                    << (blocksAfter > 0 ? ", then " + juce::String (blocksAfter) + " blocks)" : ")");
    }
};

struct Sequence
{
    std::vector<Step> steps;
    bool playing = false;

    juce::String describe() const
    {
        juce::String text (playing ? "transport playing:\n" : "transport stopped:\n");

        for (const auto& step : steps)
            text << "  " << step.describe() << "\n";

        return text;
    }
};

//==============================================================================
// The model: a factory preset and the parameters moved since, by their index.
struct ModelPatch
{
    int preset = 0;
    std::map<int, float> moved;
};

struct Model
{
    ModelPatch now;
    std::map<int, ModelPatch> saved;
    std::vector<ModelPatch> undoSteps;
    // Moves made while the transport plays reach the plug-in with the next block, as JUCE's wrapper passes them.
    std::vector<std::pair<int, float>> pending;

    void choosePreset (int preset)
    {
        // The preset loaded already, a host handing back what it read, changes nothing.
        if (preset != now.preset)
            now = { preset, {} };
    }

    void move (int parameter, float value)
    {
        if (parameter == ParameterIds::presetIndex)
            choosePreset ((int) std::lround (value * (numFactoryPresets - 1)));
        else
            now.moved[parameter] = value;
    }

    void startBlock()
    {
        for (const auto& [parameter, value] : pending)
            move (parameter, value);

        pending.clear();
    }
};

using PresetValues = std::array<float, ParameterIds::numParameters>;

// The normalised values each factory preset tells the host.
const std::array<PresetValues, numFactoryPresets>& toldValues()
{
    static const auto table = []
    {
        std::array<PresetValues, numFactoryPresets> values{};
        Mivo1AudioProcessor processor;

        for (int preset = 0; preset < numFactoryPresets; ++preset)
        {
            processor.getPatchControl().forceLoadFactoryPreset (preset);

            for (int i = 0; i < ParameterIds::numParameters; ++i)
                values[(size_t) preset][(size_t) i] =
                    processor.getParameterTree().getParameter (ParameterIds::all[i])->getValue();
        }

        return values;
    }();

    return table;
}

float presetValue (int preset)
{
    return (float) preset / (float) (numFactoryPresets - 1);
}

juce::RangedAudioParameter& parameterAt (Mivo1AudioProcessor& processor, int index)
{
    return *processor.getParameterTree().getParameter (ParameterIds::all[index]);
}

juce::AudioBuffer<float> renderHeldKey (Mivo1AudioProcessor& processor)
{
    processor.setPlayHead (nullptr);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> output (2, 16 * blockSize), block (2, blockSize);

    for (int position = 0; position < output.getNumSamples(); position += blockSize)
    {
        juce::MidiBuffer midi;

        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        block.clear();
        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, position, block, channel, 0, blockSize);
    }

    return output;
}

//==============================================================================
// The plug-in as a host meets it, and the editor's history beside it, taking the steps as they come.
struct Session
{
    explicit Session (bool playingToUse)
        : playing (playingToUse)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        playHead.info.setIsPlaying (playing);
        playHead.info.setBpm (120.0);
        playHead.info.setPpqPosition (0.0);
        processor.setPlayHead (&playHead);
        history.forgetAll();
    }

    void take (const Step& step)
    {
        switch (step.caller)
        {
            case Caller::messageThread:
                act (step);
                break;
            case Caller::hostThread:
                std::thread ([&] { act (step); }).join();
                break;
            case Caller::realtimeBlock:
                runBlocks (1, &step, true);
                break;
            case Caller::offlineBlock:
                runBlocks (1, &step, false);
                break;
        }

        if (step.blocksAfter > 0)
            runBlocks (step.blocksAfter, nullptr, true);
    }

    // What follows the steps in a host: a block (the host's moves on their way reach the plug-in, and it takes the
    // new settings), then the message thread's deferred work (it makes their phrase).
    void settle()
    {
        runBlocks (1, nullptr, true);
        ProcessorTestAccess::runDeferredWork (processor);
    }

    void act (const Step& step)
    {
        switch (step.verb)
        {
            case Verb::program:
                host.chooseProgram (step.number, numFactoryPresets);
                break;
            case Verb::presetMove:
                moveByHost (ParameterIds::presetIndex, presetValue (step.number), step.caller);
                break;
            case Verb::parameterMove:
                moveByHost (step.number, step.value, step.caller);
                break;
            case Verb::save:
                host.call ([&] { processor.getStateInformation (saved[step.number]); });
                break;
            case Verb::restore:
            {
                const auto& state = saved[step.number];
                host.call ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
                break;
            }
            case Verb::editorStep:
                stepPresetAsTheEditorDoes (step.number);
                break;
            case Verb::undo:
                lookAsTheEditorDoes();
                history.undo();
                break;
            case Verb::messageTick:
                ProcessorTestAccess::runDeferredWork (processor);
                break;
        }
    }

    void moveByHost (int index, float value, Caller caller)
    {
        auto& parameter = parameterAt (processor, index);

        if (caller == Caller::realtimeBlock || caller == Caller::offlineBlock)
            host.automate (parameter, value);
        else if (playing)
        {
            host.moveWhilePlaying (parameter, value);
            pending.emplace_back (&parameter, value);
        }
        else
        {
            host.move (parameter, value);
        }
    }

    // The editor follows what changed since it last looked before each of its own steps, as its timer would.
    void lookAsTheEditorDoes()
    {
        if (const auto restores = processor.getPatchControl().getStateRestoreCount(); restores != restoresSeen)
        {
            restoresSeen = restores;
            history.forgetAll();
        }
        else
        {
            history.followExternalChange();
        }
    }

    void stepPresetAsTheEditorDoes (int direction)
    {
        lookAsTheEditorDoes();
        const auto next = (processor.getCurrentProgram() + direction + numFactoryPresets) % numFactoryPresets;
        history.beginOneStepChange();
        processor.getPatchControl().forceLoadFactoryPreset (next);
        history.pushUndoSnapshot (true);
    }

    void runBlocks (int count, const Step* atStart, bool realtime)
    {
        const auto body = [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            processor.setNonRealtime (! realtime);

            for (int i = 0; i < count; ++i)
            {
                // JUCE's wrapper passes the host's moves on at the start of the block, then runs it.
                for (const auto& [parameter, value] : pending)
                    host.automate (*parameter, value);

                pending.clear();

                if (i == 0 && atStart != nullptr)
                    act (*atStart);

                buffer.clear();
                processor.processBlock (buffer, midi);
            }

            processor.setNonRealtime (false);
        };

        if (realtime)
            RealtimeThread (body, RealtimeThread::WhenRefused::runAtNormalPriority).join();
        else
            std::thread (body).join();
    }

    const bool playing;
    Mivo1AudioProcessor processor;
    FixedPlayHead playHead;
    FakeVst3Host host{ processor, numFactoryPresets };
    PresetIdentity identity;
    EditHistory history{ processor.getPatchControl(), processor.getPatchModel(), identity };
    std::map<int, juce::MemoryBlock> saved;
    std::vector<std::pair<juce::RangedAudioParameter*, float>> pending;
    int restoresSeen = 0;
};

//==============================================================================
Model modelOf (const Sequence& sequence)
{
    Model model;

    for (const auto& step : sequence.steps)
    {
        const auto inBlock = step.caller == Caller::realtimeBlock || step.caller == Caller::offlineBlock;

        if (inBlock)
            model.startBlock();

        switch (step.verb)
        {
            case Verb::program:
                model.choosePreset (step.number);
                break;
            case Verb::presetMove:
            case Verb::parameterMove:
            {
                const auto index = step.verb == Verb::presetMove ? ParameterIds::presetIndex : step.number;
                const auto value = step.verb == Verb::presetMove ? presetValue (step.number) : step.value;

                if (sequence.playing && ! inBlock)
                    model.pending.emplace_back (index, value);
                else
                    model.move (index, value);

                break;
            }
            case Verb::save:
                model.saved[step.number] = model.now;
                break;
            case Verb::restore:
                model.now = model.saved.at (step.number);
                model.undoSteps.clear();
                break;
            case Verb::editorStep:
                model.undoSteps.push_back (model.now);
                model.now = { (model.now.preset + step.number + numFactoryPresets) % numFactoryPresets, {} };
                break;
            case Verb::undo:
                if (! model.undoSteps.empty())
                {
                    model.now = model.undoSteps.back();
                    model.undoSteps.pop_back();
                }
                break;
            case Verb::messageTick:
                break;
        }

        if (step.blocksAfter > 0)
            model.startBlock();
    }

    model.startBlock();
    return model;
}

// The model's patch on a processor of its own, one plain step after another on the message thread, then a block
// and the deferred work as in a host.
void applyPlainly (const ModelPatch& patch, Mivo1AudioProcessor& processor)
{
    processor.getPatchControl().forceLoadFactoryPreset (patch.preset);

    for (const auto& [index, value] : patch.moved)
        parameterAt (processor, index).setValueNotifyingHost (value);

    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ProcessorTestAccess::runDeferredWork (processor);
}

// Whether the host's value stands for the same value of the parameter: a host keeps what it set, which the
// parameter snaps to its steps.
bool meansTheSame (const juce::RangedAudioParameter& parameter, double heard, double expected)
{
    const auto& range = parameter.getNormalisableRange();
    const auto inSteps = [&] (double normalised)
    { return (double) range.snapToLegalValue (range.convertFrom0to1 ((float) normalised)); };
    return std::abs (inSteps (heard) - inSteps (expected)) <= 1.0e-6 * juce::jmax (1.0, std::abs (inSteps (expected)));
}

// What differs between the plug-in after the sequence and the model's patch; empty when nothing does.
juce::String differencesFromTheModel (const Sequence& sequence)
{
    Session session (sequence.playing);

    for (const auto& step : sequence.steps)
        session.take (step);

    session.settle();

    Mivo1AudioProcessor reference;
    applyPlainly (modelOf (sequence).now, reference);
    juce::StringArray differences;

    for (int i = 0; i < ParameterIds::numParameters; ++i)
    {
        const auto& expected = parameterAt (reference, i);
        const auto heard = session.host.read (expected);

        if (! meansTheSame (expected, heard, (double) expected.getValue()))
            differences.add (juce::String ("the host reads ") + ParameterIds::all[i] + " " + juce::String (heard) +
                             ", the model " + juce::String (expected.getValue()));
    }

    if (session.host.readProgram (numFactoryPresets) != reference.getCurrentProgram())
        differences.add ("the host reads program " + juce::String (session.host.readProgram (numFactoryPresets)) +
                         ", the model " + juce::String (reference.getCurrentProgram()));

    if (session.host.callsBackInsideACall() != 0)
        differences.add ("the plug-in called the host from inside the host's own call");

    juce::MemoryBlock state, expectedState;
    session.processor.getStateInformation (state);
    reference.getStateInformation (expectedState);

    if (state != expectedState)
        differences.add ("the saved state differs");

    const auto heard = renderHeldKey (session.processor);
    const auto expected = renderHeldKey (reference);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < heard.getNumSamples(); ++i)
        {
            if (heard.getSample (channel, i) != expected.getSample (channel, i))
            {
                differences.add ("the sound differs from sample " + juce::String (i));
                channel = 2;
                break;
            }
        }
    }

    return differences.joinIntoString ("; ");
}

//==============================================================================
// Steps a host can take from a caller; a restore only of what was saved.
Sequence randomSequence (std::mt19937& random)
{
    const auto below = [&] (int n) { return (int) (random() % (unsigned) n); };
    Sequence sequence;
    sequence.playing = below (3) == 0;
    std::vector<int> savedSlots;
    std::vector<int> presetsSeen{ 0 };

    const auto length = 1 + below (8);

    for (int i = 0; i < length; ++i)
    {
        Step step;
        const auto anyCaller = [&] { return (Caller) below (4); };
        const auto hostCaller = [&] { return below (2) == 0 ? Caller::hostThread : Caller::messageThread; };

        switch (below (10))
        {
            case 0:
            case 1:
                step.verb = Verb::program;
                step.caller = anyCaller();
                step.number = below (numFactoryPresets);
                break;
            case 2:
            case 3:
                step.verb = Verb::presetMove;
                step.caller = anyCaller();
                // Often back to a preset just left.
                step.number =
                    below (2) == 0 ? presetsSeen[(size_t) below ((int) presetsSeen.size())] : below (numFactoryPresets);
                break;
            case 4:
            case 5:
                step.verb = Verb::parameterMove;
                step.caller = anyCaller();
                step.number = below (ParameterIds::numParameters - 1); // not "preset", the last
                // Often back to the value a preset told the host.
                step.value = below (2) == 0
                                 ? (float) below (1001) / 1000.0f
                                 : toldValues()[(size_t) presetsSeen[(size_t) below ((int) presetsSeen.size())]]
                                               [(size_t) step.number];
                break;
            case 6:
                step.verb = savedSlots.empty() || below (2) == 0 ? Verb::save : Verb::restore;
                step.caller = hostCaller();
                step.number =
                    step.verb == Verb::save ? below (2) : savedSlots[(size_t) below ((int) savedSlots.size())];

                if (step.verb == Verb::save)
                    savedSlots.push_back (step.number);

                break;
            case 7:
                step.verb = Verb::editorStep;
                step.number = below (2) == 0 ? 1 : -1;
                break;
            case 8:
                step.verb = Verb::undo;
                break;
            default:
                step.verb = Verb::messageTick;
                break;
        }

        if (step.verb == Verb::program || step.verb == Verb::presetMove)
            presetsSeen.push_back (step.number);

        const auto blocks = below (4);
        step.blocksAfter = blocks == 0 ? 1 : (blocks == 1 ? 4 : 0);
        sequence.steps.push_back (step);
    }

    return sequence;
}

// Whether every restore follows a save of its slot: shortening a sequence may take the save out.
bool restoresOnlyWhatWasSaved (const Sequence& sequence)
{
    std::vector<int> saved;

    for (const auto& step : sequence.steps)
    {
        if (step.verb == Verb::save)
            saved.push_back (step.number);
        else if (step.verb == Verb::restore && std::find (saved.begin(), saved.end(), step.number) == saved.end())
            return false;
    }

    return true;
}

// The failing sequence without every step it fails without too.
Sequence shortestFailing (Sequence sequence)
{
    for (auto shortened = true; shortened;)
    {
        shortened = false;

        for (size_t i = 0; i < sequence.steps.size() && sequence.steps.size() > 1; ++i)
        {
            auto shorter = sequence;
            shorter.steps.erase (shorter.steps.begin() + (long) i);

            if (restoresOnlyWhatWasSaved (shorter) && differencesFromTheModel (shorter).isNotEmpty())
            {
                sequence = shorter;
                shortened = true;
                --i;
            }
        }
    }

    return sequence;
}

int sequencesToRun()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Each step runs many times slower under a sanitizer.
    return 150;
#else
    return 2000;
#endif
}
}

TEST (HostSequences, EndAsAPlainModelOfTheSameStepsDoes)
{
    const auto first = (unsigned) juce::SystemStats::getEnvironmentVariable ("MIVO_SEQUENCE_SEED", "1").getIntValue();
    const auto count =
        juce::SystemStats::getEnvironmentVariable ("MIVO_SEQUENCES", juce::String (sequencesToRun())).getIntValue();

    for (auto seed = first; seed < first + (unsigned) count; ++seed)
    {
        std::mt19937 random (seed);
        const auto sequence = randomSequence (random);

        if (const auto differences = differencesFromTheModel (sequence); differences.isNotEmpty())
        {
            const auto shortest = shortestFailing (sequence);
            FAIL() << "seed " << seed << " (MIVO_SEQUENCE_SEED=" << seed
                   << " MIVO_SEQUENCES=1 runs it alone): " << differencesFromTheModel (shortest)
                   << "\nshortest sequence that shows it, " << shortest.describe();
        }
    }
}
