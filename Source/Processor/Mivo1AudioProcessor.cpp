#include "Processor/Mivo1AudioProcessor.h"

#include "Processor/Favourites.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UserPresets.h"

namespace
{
bool isMessageThreadOrNone()
{
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
           juce::MessageManager::existsAndIsCurrentThread();
}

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

    seedParameter = dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (ParameterIds::seed));

    if (seedParameter != nullptr)
        seed = seedFromParameterValue (seedParameter->get());

    aboveMask = PadMasks::rootPad;
    currentPresetIndex = -1;
    loadFavourites (favouriteIds);
    loadFactoryPreset (0, PresetLoad::unlessCurrentPreset);

    parameters.addParameterListener (ParameterIds::preset, this);
    parameters.addParameterListener (ParameterIds::seed, this);

    // A phrase must exist before the first block.
    engine.configure (defaultParameterPhrase (parameters));
    engine.applyPendingRegeneration();

    startTimer (25);
}

Mivo1AudioProcessor::~Mivo1AudioProcessor()
{
    stopTimer();
    cancelPendingUpdate();
    parameters.removeParameterListener (ParameterIds::preset, this);
    parameters.removeParameterListener (ParameterIds::seed, this);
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
    carryOutHandedOverWork();
    applyPendingProgramChanges();

    if (engine.getPendingRegenerations() != 0)
        engine.applyPendingRegeneration();
}

// The presets that the "preset" parameter asked for off the message thread.
void Mivo1AudioProcessor::applyPendingProgramChanges()
{
    for (int pass = 0; pass < 4; ++pass)
    {
        if (! programChangePending.exchange (false))
            break;

        auto target = pendingProgramIndex.load();

        if (target == currentPresetIndex.load())
            target = getPresetParameterIndex();

        if (! loadingPreset.load() && target != currentPresetIndex.load())
            loadFactoryPreset (target, PresetLoad::unlessCurrentPreset);
    }
}

void Mivo1AudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParameterIds::seed)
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
    else if (parameterID == ParameterIds::preset)
    {
        const auto index = clampPresetIndex ((int) std::nearbyint ((double) newValue));
        pendingProgramIndex = index;

        if (loadingPreset.load())
            return;

        if (index == currentPresetIndex.load())
        {
            programChangePending = false;
            return;
        }

        programChangePending = true;

        if (isMessageThreadOrNone())
            handleAsyncUpdate();
    }
}

void Mivo1AudioProcessor::notifyHostStateChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

// The host keeps its own copy of the current program; without this it would still show the previous preset
// after one was chosen through the "preset" parameter or the editor.
void Mivo1AudioProcessor::notifyHostProgramChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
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
    bool changed;
    {
        const SpinLock::ScopedLock lock (userPresetLock);
        changed = id != userPresetId || name != userPresetName;
        userPresetId = id;
        userPresetName = name;
    }

    if (changed)
        notifyHostStateChanged();
}

bool Mivo1AudioProcessor::getUserPresetIdentity (juce::String& id, juce::String& name) const
{
    const SpinLock::ScopedLock lock (userPresetLock);
    id = userPresetId;
    name = userPresetName;
    return id.isNotEmpty() && name.isNotEmpty();
}

void Mivo1AudioProcessor::clearUserPresetIdentity()
{
    setUserPresetIdentity ({}, {});
}

//==============================================================================
int Mivo1AudioProcessor::getPresetParameterIndex() const
{
    if (auto* parameter = parameters.getParameter (ParameterIds::preset))
        return (int) std::nearbyint ((double) parameter->getValue() * (numFactoryPresets - 1));

    return 0;
}

int Mivo1AudioProcessor::getCurrentProgram()
{
    return getPresetParameterIndex();
}

const juce::String Mivo1AudioProcessor::getProgramName (int index)
{
    return getFactoryPresetName (clampPresetIndex (index));
}

void Mivo1AudioProcessor::setCurrentProgram (int index)
{
    index = clampPresetIndex (index);

    if (isMessageThreadOrNone())
    {
        // What host threads asked for before this goes first, so that it cannot land over this program later.
        carryOutHandedOverWork();
        loadFactoryPreset (index, PresetLoad::unlessCurrentProgram);
    }
    else if (index != getCurrentProgram())
    {
        // The host sets parameters as soon as this returns; a program loaded later would overwrite them.
        handOverToMessageThread (
            [&] (juce::uint64 request)
            {
                pendingHostProgram = index;
                pendingProgramRequest = request;
            });
    }
}

void Mivo1AudioProcessor::setParameterValue (const juce::String& parameterId, float value)
{
    auto* parameter = parameters.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    const auto& range = parameters.getParameterRange (parameterId);
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (value));

    if (std::abs (parameter->getValue() - normalised) <= 1.0e-7f)
        return;

    if (parameter->isAutomatable())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
    else
    {
        parameter->setValueNotifyingHost (normalised);
    }
}

void Mivo1AudioProcessor::loadFactoryPreset (int index, PresetLoad when)
{
    auto target = clampPresetIndex (index);

    if (loadingPreset.exchange (true))
    {
        // Whatever is being applied now follows the preset parameter to this index.
        pendingProgramIndex = target;
        return;
    }

    if ((when == PresetLoad::unlessCurrentPreset && target == currentPresetIndex.load()) ||
        (when == PresetLoad::unlessCurrentProgram && target == getCurrentProgram()))
    {
        loadingPreset = false;
        return;
    }

    auto remembered = pendingProgramIndex.load();

    // A host may move the preset parameter while we apply a preset; follow it for a few passes.
    for (int passes = 0;;)
    {
        setParameterValue (ParameterIds::preset, (float) target);

        const auto values = getFactoryPresetValues (target).asFloats();

        for (int i = 0; i < ParameterIds::numPresetParameters; ++i)
            setParameterValue (ParameterIds::presetParameters[i], values[(size_t) i]);

        const auto& preset = getFactoryPreset (target);
        setSeed (preset.seed);
        exchangeAndNotify (scaleIndex, juce::jlimit (0, numScales - 1, preset.scale));
        exchangeAndNotify (aboveMask, PadMasks::toStoredForm (getFactoryPresetAboveMask (target)));
        exchangeAndNotify (belowMask, PadMasks::toStoredForm (getFactoryPresetBelowMask (target)));
        exchangeAndNotify (gridDirection, preset.below != 0 ? 1 : 0);

        currentPresetIndex = target;

        if (pendingProgramIndex.compare_exchange_strong (remembered, target))
            remembered = target;

        const auto now = getPresetParameterIndex();

        if (now == target || ++passes >= 4)
            break;

        target = now;
    }

    loadingPreset = false;
    clearUserPresetIdentity();
    notifyHostProgramChanged();

    const auto current = currentPresetIndex.load();

    if (pendingProgramIndex.load() != current || getPresetParameterIndex() != current)
        programChangePending = true;
}

void Mivo1AudioProcessor::forceLoadFactoryPreset (int index)
{
    loadFactoryPreset (clampPresetIndex (index), PresetLoad::always);
}

void Mivo1AudioProcessor::applyUserPreset (const UserPresetData& preset)
{
    const auto previous = loadingPreset.exchange (true);

    for (int i = 0; i < ParameterIds::numPresetParameters; ++i)
        setParameterValue (ParameterIds::presetParameters[i], preset.values[(size_t) i]);

    setParameterValue (ParameterIds::preset, (float) clampPresetIndex (preset.presetIndex));

    exchangeAndNotify (aboveMask, PadMasks::toStoredForm (preset.above));
    exchangeAndNotify (belowMask, PadMasks::toStoredForm (preset.below));
    exchangeAndNotify (gridDirection, preset.belowDirection != 0 ? 1 : 0);
    exchangeAndNotify (scaleIndex, juce::jlimit (0, numScales - 1, preset.scale));
    setSeed (preset.seed);

    const auto index = getPresetParameterIndex();
    currentPresetIndex = index;
    pendingProgramIndex = index;
    programChangePending = false;
    loadingPreset = previous;
    notifyHostProgramChanged();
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
