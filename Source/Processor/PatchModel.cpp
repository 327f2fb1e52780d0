#include "Processor/PatchModel.h"

#include "Processor/ParameterLayout.h"

PatchModel::PatchModel (juce::AudioProcessorValueTreeState& parameters, HostNotifier& hostNotifierToUse)
    : hostNotifier (hostNotifierToUse)
    , seedParameter (dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (ParameterIds::seed)))
{
    if (seedParameter != nullptr)
        seed = seedFromParameterValue (seedParameter->get());

    aboveMask = PadMasks::rootPad;
    currentPresetIndex = -1;
}

template <typename Value>
void PatchModel::exchangeAndNotify (std::atomic<Value>& target, Value value)
{
    if (target.exchange (value) != value)
        hostNotifier.stateChanged();
}

void PatchModel::setAboveGridMask (PadMask mask)
{
    exchangeAndNotify (aboveMask, PadMasks::toStoredForm (mask));
}

void PatchModel::setBelowGridMask (PadMask mask)
{
    exchangeAndNotify (belowMask, PadMasks::toStoredForm (mask));
}

void PatchModel::setActiveGridMask (PadMask mask)
{
    if (gridDirection.load() != 0)
        setBelowGridMask (mask);
    else
        setAboveGridMask (mask);
}

PadMask PatchModel::getActiveGridMask() const noexcept
{
    return gridDirection.load() != 0 ? belowMask.load() : aboveMask.load();
}

void PatchModel::setGridDirection (int direction)
{
    exchangeAndNotify (gridDirection, direction != 0 ? 1 : 0);
}

void PatchModel::setScaleIndex (int index)
{
    exchangeAndNotify (scaleIndex, juce::jlimit (0, numScales - 1, index));
}

void PatchModel::setPadEnabled (int row, int column, bool on)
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

bool PatchModel::isPadEnabled (int row, int column) const noexcept
{
    if (row < 0 || row >= PadMasks::gridSize || column < 0 || column >= PadMasks::gridSize)
        return false;

    return ((getActiveGridMask() >> (row * PadMasks::gridSize + column)) & 1) != 0;
}

void PatchModel::setSeed (int value)
{
    value = juce::jlimit (1, maxSeed, value);
    seed = value;
    seedSetInternally = true;

    if (seedParameter != nullptr && seedFromParameterValue (seedParameter->get()) != value)
        seedParameter->setValueNotifyingHost (seedParameter->getNormalisableRange().convertTo0to1 ((float) value));

    seedSetInternally = false;
}

void PatchModel::followSeedParameter (float newValue)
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

void PatchModel::setUserPresetIdentity (const juce::String& id, const juce::String& name)
{
    juce::String oldId, oldName;
    getUserPresetIdentity (oldId, oldName);
    setUserPresetIdentityQuietly (id, name);

    if (id != oldId || name != oldName)
        hostNotifier.stateChanged();
}

bool PatchModel::getUserPresetIdentity (juce::String& id, juce::String& name) const
{
    const SpinLock::ScopedLock lock (userPresetLock);
    const auto cleared = userPresetClearedOnAudioThread.load();
    id = cleared ? juce::String() : userPresetId;
    name = cleared ? juce::String() : userPresetName;
    return id.isNotEmpty() && name.isNotEmpty();
}

void PatchModel::setUserPresetIdentityQuietly (const juce::String& id, const juce::String& name)
{
    const SpinLock::ScopedLock lock (userPresetLock);
    userPresetId = id;
    userPresetName = name;
    userPresetClearedOnAudioThread = false;
}

void PatchModel::store (const PatchState& applied)
{
    storeShape (applied);
    setUserPresetIdentityQuietly (applied.userPresetId, applied.userPresetName);
}

void PatchModel::storeOnAudioThread (const PatchState& factoryPatch) noexcept
{
    storeShape (factoryPatch);
    userPresetClearedOnAudioThread = true;
}

void PatchModel::storeShape (const PatchState& patch) noexcept
{
    scaleIndex = patch.scale;
    aboveMask = patch.aboveMask;
    belowMask = patch.belowMask;
    gridDirection = patch.direction;
    currentPresetIndex = patch.presetIndex;
}
