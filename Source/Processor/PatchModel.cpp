/*
 * Holds the patch state that lives outside the parameters: two pad masks, the grid direction, the
 * scale, the current preset, the seed and the user preset's identity. The setters change one field
 * each and tell the host notifier only when the value really changes. store and storeFactoryModel
 * write a whole applied patch at once without notifying, so the caller decides what the host
 * hears. The grid direction picks which of the two masks the pad calls read and write. The seed is
 * kept both in its integer parameter and as an exact copy that holds as long as the parameter
 * keeps the value it was stored with.
 */
#include "Processor/PatchModel.h"

#include "Processor/ParameterLayout.h"

#include <cstring>

PatchModel::PatchModel (juce::AudioProcessorValueTreeState& parameters, HostNotifier& hostNotifierToUse)
    : hostNotifier (hostNotifierToUse)
    , seedParameter (dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (ParameterIds::seed)))
{
    // Starts from what the seed parameter holds, so getSeed and the parameter agree from the
    // outset.
    if (seedParameter != nullptr)
        storeExactSeed (seedFromParameterValue (seedParameter->get()));

    aboveMask = PadMasks::rootPad;
    currentPresetIndex = -1;
}

template <typename Value>
void PatchModel::exchangeAndNotify (std::atomic<Value>& target, Value value)
{
    // The exchange gives the old value in the same atomic step, so each real change notifies once
    // and a repeated value never does.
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

    // Pad (0,0) can never be switched off; an out-of-range pad, or turning that pad off, leaves
    // the mask alone.
    if (outside (row) || outside (column) || (row == 0 && column == 0 && ! on))
        return;

    // Bits run row by row: with gridSize G, row 1 column 2 is bit G + 2.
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

namespace
{
// The parameter's own view of its value, which the integer parameter keeps private.
const juce::AudioProcessorParameter& asParameter (const juce::AudioParameterInt& parameter) noexcept
{
    return parameter;
}

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
}

float PatchModel::seedParameterValueOf (int seed) const noexcept
{
    if (seedParameter == nullptr)
        return 0.0f;

    // As the parameter keeps a value set to it: a plain value snapped to its steps, read back normalised.
    const auto normalised = seedParameter->convertTo0to1 ((float) juce::jlimit (1, maxSeed, seed));
    return seedParameter->convertTo0to1 (seedParameter->convertFrom0to1 (normalised));
}

void PatchModel::storeExactSeed (int seed) noexcept
{
    seed = juce::jlimit (1, maxSeed, seed);
    // The parameter's normalised bits go in the upper 32 bits and the clamped seed in the lower,
    // in one atomic so both halves are read together.
    exactSeed = ((std::uint64_t) bitsOf (seedParameterValueOf (seed)) << 32) | (std::uint32_t) seed;
}

int PatchModel::getSeed() const noexcept
{
    if (seedParameter == nullptr)
        return juce::jmax (1, (int) (exactSeed.load() & 0xffffffffu));

    const auto exact = exactSeed.load();

    // Matching bits mean the parameter has not moved since the seed was stored, so the exact seed
    // still stands; any other value means it moved, and the seed comes from the parameter.
    if (bitsOf (asParameter (*seedParameter).getValue()) == (std::uint32_t) (exact >> 32))
        return (int) (exact & 0xffffffffu);

    return seedFromParameterValue (seedParameter->get());
}

void PatchModel::setSeed (int value)
{
    // Stored before the parameter is set, so the new value's bits already match when getSeed reads
    // them.
    storeExactSeed (value);

    if (seedParameter == nullptr)
        return;

    const auto normalised = seedParameterValueOf (value);

    if (asParameter (*seedParameter).getValue() != normalised)
    {
        seedParameter->beginChangeGesture();
        seedParameter->setValueNotifyingHost (normalised);
        seedParameter->endChangeGesture();
    }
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
    // A factory preset only raises this flag instead of emptying the strings, so storeFactoryModel
    // stays noexcept; a true result needs both id and name non-empty.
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
    // A new identity lifts the clearing left by a factory preset.
    userPresetClearedOnAudioThread = false;
}

void PatchModel::store (const PatchState& applied)
{
    storeModel (applied);
    setUserPresetIdentityQuietly (applied.userPresetId, applied.userPresetName);
}

void PatchModel::storeFactoryModel (const PatchState& factoryPatch) noexcept
{
    storeModel (factoryPatch);
    userPresetClearedOnAudioThread = true;
}

void PatchModel::storeModel (const PatchState& patch) noexcept
{
    // Written straight in, without the setters' clamping or notification: the patch comes already
    // applied.
    scaleIndex = patch.scale;
    aboveMask = patch.aboveMask;
    belowMask = patch.belowMask;
    gridDirection = patch.direction;
    currentPresetIndex = patch.presetIndex;
    storeExactSeed (patch.seed);
}
