#include "Processor/Mivo1AudioProcessor.h"

#include "Platform/Platform.h"
#include "Processor/Favourites.h"
#include "Processor/ParameterLayout.h"

namespace
{
// The phrase of the parameters' defaults, published before the first block configures the engine.
PhraseConfig defaultParameterPhrase (const juce::AudioProcessorValueTreeState& parameters)
{
    const auto defaultOf = [&parameters] (const char* id)
    {
        const auto* parameter = parameters.getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
    };

    PhraseConfig phrase;
    phrase.division = (int) defaultOf (ParameterIds::division);
    phrase.feel = (int) defaultOf (ParameterIds::divisionModifier);
    phrase.density = defaultOf (ParameterIds::density);
    phrase.leap = defaultOf (ParameterIds::leap);
    phrase.rhythm = defaultOf (ParameterIds::rhythm);
    phrase.seed = (int) defaultOf (ParameterIds::seed);
    phrase.allowed = PadMasks::rootPad;
    return phrase;
}
}

Mivo1AudioProcessor::Mivo1AudioProcessor (EditorFactory editorFactoryToUse)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , editorFactory (editorFactoryToUse)
    , parameters (*this, &undoManager, "PARAMETERS", createParameterLayout())
{
    for (int i = 0; i < numRawParameters; ++i)
        rawParameterValues[(size_t) i] = parameters.getRawParameterValue (rawParameterIds[i]);

    for (int i = 0; i < ParameterIds::numParameters; ++i)
        parameterList[(size_t) i] = parameters.getParameter (ParameterIds::all[i]);

    hostSync = std::make_unique<HostParameterSync> (parameterList);
    seedParameter = dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (ParameterIds::seed));

    if (seedParameter != nullptr)
        seed = seedFromParameterValue (seedParameter->get());

    aboveMask = PadMasks::rootPad;
    currentPresetIndex = -1;
    loadFavourites (favouriteIds);

    patchChanges.apply = [this] (const PatchChanges::Change& change) { applyChange (change); };
    patchChanges.applyPresetOnAudioThread = [this] (int index) { applyPresetOnAudioThread (index); };
    forceLoadFactoryPreset (0);

    for (auto* id : ParameterIds::all)
        parameters.addParameterListener (id, this);

    // A phrase must exist before the first block.
    engine.configure (defaultParameterPhrase (parameters));
    engine.applyPendingRegeneration();

    startTimer (25);
}

Mivo1AudioProcessor::~Mivo1AudioProcessor()
{
    stopTimer();
    cancelPendingUpdate();

    for (auto* id : ParameterIds::all)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
void Mivo1AudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    maxBlockSize = juce::jlimit (1, 4096, maximumExpectedSamplesPerBlock);
    voices.prepare (sampleRate);
    engine.prepare (sampleRate);
    limiter.prepare (sampleRate);
    dcBlocker.prepare (sampleRate);
    outputPeakLevel = 0.0f;
}

void Mivo1AudioProcessor::releaseResources()
{
    stateChanged = true;
}

void Mivo1AudioProcessor::reset()
{
    heldNoteResetRequested = true;
    stateChanged = true;
}

juce::AudioProcessorEditor* Mivo1AudioProcessor::createEditor()
{
    if (editorFactory != nullptr)
        return editorFactory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

bool Mivo1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
void Mivo1AudioProcessor::timerCallback()
{
    handleAsyncUpdate();
}

void Mivo1AudioProcessor::handleAsyncUpdate()
{
    // The phrase is generated while no change applies: a change publishes a phrase of its own.
    patchChanges.applyWaiting (
        [this]
        {
            if (engine.getPendingRegenerations() != 0)
                engine.applyPendingRegeneration();
        });

    // A host told that the program changed reads every value back from JUCE's edit controller, which has them only
    // once they were announced.
    if (hostSync->announceOnMessageThread())
        tellHostWhatWaits();
}

void Mivo1AudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto index = parameterIndexOf (parameterID);

    if (index < 0 || isBeingSetHere (index) || ! hostSync->isNewChange (index, parameterAt (index)->getValue()))
        return;

    if (! Platform::isRealtimeThread())
        hostSync->noteHostCall();

    if (parameterID == ParameterIds::preset)
        followPresetParameter (newValue);
    else if (parameterID == ParameterIds::seed)
        followSeedParameter (newValue);

    // A change of the whole patch asked for before this one, and not yet applied, would undo it.
    if (parameterID != ParameterIds::preset && ! Platform::isRealtimeThread())
        patchChanges.submitInTurn (
            { PatchChanges::Change::Kind::parameter, 0, {}, {}, index, parameterAt (index)->getValue() });

    // Blocks that follow at once, as in an offline render, play the phrase of the new value; the audio thread only
    // asks the message thread for it.
    if (shapesThePhrase (index) && ! Platform::isRealtimeThread())
        patchChanges.submit ({ PatchChanges::Change::Kind::phrase, 0, {}, {} },
                             PatchChanges::AskedFrom::otherParameterCall);
}

void Mivo1AudioProcessor::followSeedParameter (float newValue)
{
    if (seedSetInternally.load())
        return;

    const auto value = seedFromParameterValue (newValue);
    const auto current = seed.load();
    // Large seeds do not survive the parameter's float; a change within its precision is no change.
    const auto tolerance = current <= 16777216 ? 0 : juce::jmax (1, current / 8388608);

    if (std::abs (value - current) > tolerance)
        seed = value;
}

void Mivo1AudioProcessor::followPresetParameter (float newValue)
{
    // Whether it is the preset loaded is known only when the move applies: a change asked for before it, or an
    // earlier move in the same block, may load another one meanwhile.
    const auto presetIndex = clampPresetIndex ((int) std::nearbyint ((double) newValue));

    // A host's audio thread, inside a block, neither waits nor allocates: the block applies the move.
    if (Platform::isRealtimeThread())
        patchChanges.submitPresetFromAudioThread (presetIndex);
    else
        patchChanges.submit ({ PatchChanges::Change::Kind::presetParameter, presetIndex, {}, {} },
                             PatchChanges::AskedFrom::presetCall);
}

bool Mivo1AudioProcessor::shapesThePhrase (int index) noexcept
{
    for (auto* id : { ParameterIds::division, ParameterIds::divisionModifier, ParameterIds::density, ParameterIds::leap,
                      ParameterIds::rhythm, ParameterIds::seed })
        if (index == ParameterIds::indexOf (id))
            return true;

    return false;
}

void Mivo1AudioProcessor::notifyHostStateChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    else
        hostStateChangeWaits = true;
}

// The host keeps its own copy of the current program; without this it would still show the previous preset
// after one was chosen through the "preset" parameter or the editor.
void Mivo1AudioProcessor::notifyHostProgramChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
    else
        hostProgramChangeWaits = true;
}

void Mivo1AudioProcessor::tellHostWhatWaits()
{
    if (hostStateChangeWaits.exchange (false))
        notifyHostStateChanged();

    if (hostProgramChangeWaits.exchange (false))
        notifyHostProgramChanged();
}

template <typename Value>
void Mivo1AudioProcessor::exchangeAndNotify (std::atomic<Value>& target, Value value)
{
    if (target.exchange (value) != value)
        notifyHostStateChanged();
}

//==============================================================================
void Mivo1AudioProcessor::setAboveGridMask (PadMask mask)
{
    exchangeAndNotify (aboveMask, PadMasks::toStoredForm (mask));
}

void Mivo1AudioProcessor::setBelowGridMask (PadMask mask)
{
    exchangeAndNotify (belowMask, PadMasks::toStoredForm (mask));
}

void Mivo1AudioProcessor::setActiveGridMask (PadMask mask)
{
    if (gridDirection.load() != 0)
        setBelowGridMask (mask);
    else
        setAboveGridMask (mask);
}

PadMask Mivo1AudioProcessor::getActiveGridMask() const noexcept
{
    return gridDirection.load() != 0 ? belowMask.load() : aboveMask.load();
}

void Mivo1AudioProcessor::setGridDirection (int direction)
{
    exchangeAndNotify (gridDirection, direction != 0 ? 1 : 0);
}

void Mivo1AudioProcessor::setScaleIndex (int index)
{
    exchangeAndNotify (scaleIndex, juce::jlimit (0, numScales - 1, index));
}

void Mivo1AudioProcessor::setPadEnabled (int row, int column, bool on)
{
    const auto outside = [] (int v) { return v < 0 || v >= PadMasks::gridSize; };

    if (outside (row) || outside (column) || (row == 0 && column == 0 && ! on))
        return;

    const auto bit = PadMask (1) << (row * PadMasks::gridSize + column);
    const auto current = getActiveGridMask();
    const auto changed = on ? (current | bit) : (current & ~bit);

    if (changed != current)
        setActiveGridMask (changed);
}

bool Mivo1AudioProcessor::isPadEnabled (int row, int column) const noexcept
{
    if (row < 0 || row >= PadMasks::gridSize || column < 0 || column >= PadMasks::gridSize)
        return false;

    return ((getActiveGridMask() >> (row * PadMasks::gridSize + column)) & 1) != 0;
}

void Mivo1AudioProcessor::setSeed (int value)
{
    value = juce::jlimit (1, maxSeed, value);
    seed = value;
    seedSetInternally = true;

    if (seedParameter != nullptr && seedFromParameterValue (seedParameter->get()) != value)
        seedParameter->setValueNotifyingHost (seedParameter->getNormalisableRange().convertTo0to1 ((float) value));

    seedSetInternally = false;
}

void Mivo1AudioProcessor::setUserPresetIdentity (const juce::String& id, const juce::String& name)
{
    juce::String oldId, oldName;
    getUserPresetIdentity (oldId, oldName);
    setUserPresetIdentityQuietly (id, name);

    if (id != oldId || name != oldName)
        notifyHostStateChanged();
}

bool Mivo1AudioProcessor::getUserPresetIdentity (juce::String& id, juce::String& name) const
{
    const SpinLock::ScopedLock lock (userPresetLock);
    const auto cleared = userPresetClearedOnAudioThread.load();
    id = cleared ? juce::String() : userPresetId;
    name = cleared ? juce::String() : userPresetName;
    return id.isNotEmpty() && name.isNotEmpty();
}

void Mivo1AudioProcessor::clearUserPresetIdentity()
{
    setUserPresetIdentity ({}, {});
}

//==============================================================================
bool Mivo1AudioProcessor::exportPhraseMidi (const juce::File& file)
{
    const auto packed = firstRootPacked.load();

    if (packed == 0 || (packed & 0xFF) == 0)
        return false;

    return engine.writePhraseMidiFile (file, (packed & 0xFF) - 1, (float) (((packed >> 8) & 0xFF) / 127.0), bpm.load(),
                                       timeSigNumerator.load(), timeSigDenominator.load(), gridDirection.load() != 0);
}
