#include "Processor/PatchControl.h"

#include "Processor/StateFormat.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int maxStateSize = 1048576;

// Where each preset parameter stands among all parameters.
constexpr auto presetParameterPlaces = []
{
    std::array<int, ParameterIds::numPresetParameters> places{};

    for (size_t k = 0; k < places.size(); ++k)
        places[k] = ParameterIds::indexOf (ParameterIds::presetParameters[k]);

    return places;
}();

constexpr auto notShown = std::numeric_limits<float>::quiet_NaN();

void raiseStamp (std::atomic<PatchOrder::Number>& stamp, PatchOrder::Number to) noexcept
{
    for (auto last = stamp.load(); last < to && ! stamp.compare_exchange_weak (last, to);)
    {
    }
}

// The phrases of the factory presets, made once for all instances of the process; every instance has the same
// parameters, so the first one's settings serve them all.
PhraseLibrary& factoryPhraseLibrary (std::vector<PhraseConfig> settings)
{
    static PhraseLibrary library (std::move (settings));
    return library;
}
}

PatchControl::PatchControl (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManagerToUse,
                            PhraseEngine& engineToUse, PatchModel& patchModelToUse, PatchOrder& patchOrder,
                            AudioBlockRunner& audioBlockToUse, HostNotifier& hostNotifierToUse, HostLink& hostLinkToUse,
                            juce::AsyncUpdater& deferredWorkToUse)
    : undoManager (undoManagerToUse)
    , engine (engineToUse)
    , patchModel (patchModelToUse)
    , order (patchOrder)
    , audioBlock (audioBlockToUse)
    , hostNotifier (hostNotifierToUse)
    , hostLink (hostLinkToUse)
    , deferredWork (deferredWorkToUse)
    , processor (parameters.processor)
    , parameterList (
          [&parameters]
          {
              std::array<juce::RangedAudioParameter*, ParameterIds::numParameters> list{};

              for (int i = 0; i < ParameterIds::numParameters; ++i)
                  list[(size_t) i] = parameters.getParameter (ParameterIds::all[i]);

              return list;
          }())
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i] != nullptr)
            hostIds[i] = HostLink::hostIdOf (parameterList[i]->paramID);

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        factoryPatches[(size_t) i] = asApplied (getFactoryPatch (i));
        factoryValues[(size_t) i] = valuesOf (factoryPatches[(size_t) i]);
    }

    // Made ready by writing each preset once, which the host never sees: nothing is noted for it before or after.
    forgetShownValues();
    makeFactoryPresetsReady();
    forgetShownValues();

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            parameter->addListener (this);
}

PatchControl::~PatchControl()
{
    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            parameter->removeListener (this);
}

void PatchControl::forgetShownValues() noexcept
{
    for (auto& before : shownBefore)
        before = notShown;

    for (auto& moved : hostMoved)
        moved = notShown;
}

// The phrase settings of each factory preset, as the audio block reads them once the preset is applied: the library
// holds their phrases.
void PatchControl::makeFactoryPresetsReady()
{
    std::vector<PhraseConfig> settings;

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        writeValues (factoryValues[(size_t) i], 0);
        patchModel.storeFactoryModel (factoryPatches[(size_t) i]);
        settings.push_back (audioBlock.getPhraseSettings());
    }

    factoryPhrases = &factoryPhraseLibrary (std::move (settings));
    factoryPhrases->prepare (engine.getTicksPerBar());
    engine.setLibrary (factoryPhrases);
}

//==============================================================================
PatchState PatchControl::readPatch() const
{
    PatchState patch;

    for (size_t k = 0; k < patch.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            patch.values[k] = parameter->convertFrom0to1 (parameter->getValue());

    patch.aboveMask = patchModel.getAboveGridMask();
    patch.belowMask = patchModel.getBelowGridMask();
    patch.direction = patchModel.getGridDirection();
    patch.scale = patchModel.getScaleIndex();
    patch.presetIndex = getCurrentProgram();
    patch.seed = patchModel.getSeed();
    patchModel.getUserPresetIdentity (patch.userPresetId, patch.userPresetName);
    return patch;
}

PatchState PatchControl::capturePatch()
{
    const auto turn = order.waitForTurn();
    // Writing, as far as the audio thread can tell: it leaves its changes until the patch is read whole.
    order.beginWrite();
    const auto patch = readPatch();
    order.endWrite();
    landLeftChanges();
    return patch;
}

PatchState PatchControl::asApplied (PatchState patch) const
{
    for (size_t k = 0; k < patch.values.size(); ++k)
    {
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
        {
            const auto& range = parameter->getNormalisableRange();
            patch.values[k] = range.convertFrom0to1 (toNormalised (*parameter, patch.values[k]));
        }
    }

    patch.aboveMask = PadMasks::toStoredForm (patch.aboveMask);
    patch.belowMask = PadMasks::toStoredForm (patch.belowMask);
    patch.direction = patch.direction != 0 ? 1 : 0;
    patch.scale = juce::jlimit (0, numScales - 1, patch.scale);
    patch.presetIndex = clampPresetIndex (patch.presetIndex);
    patch.seed = juce::jlimit (1, maxSeed, patch.seed);
    return patch;
}

PatchControl::Values PatchControl::valuesOf (const PatchState& applied) const noexcept
{
    Values values{};

    for (size_t k = 0; k < applied.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            values[(size_t) presetParameterPlaces[k]] = k == ParameterIds::seedValueIndex
                                                            ? patchModel.seedParameterValueOf (applied.seed)
                                                            : toNormalised (*parameter, applied.values[k]);

    if (auto* preset = parameterAt (ParameterIds::presetIndex))
        values[(size_t) ParameterIds::presetIndex] = toNormalised (*preset, (float) applied.presetIndex);

    return values;
}

void PatchControl::applyPatch (const PatchState& patch)
{
    const auto number = order.take();

    {
        const auto turn = order.waitForTurn();
        applyWhole (patch, number);
    }

    // The host's project changed outside its parameters; of its own changes the host knows.
    hostNotifier.leaveStateChangeWaiting();

    // The editor shows it at once; the host hears of it after this call.
    if (juce::MessageManager::existsAndIsCurrentThread())
        patchChanged.sendSynchronousChangeMessage();

    deferredWork.triggerAsyncUpdate();
}

void PatchControl::forceLoadFactoryPreset (int index)
{
    applyPatch (factoryPatches[(size_t) clampPresetIndex (index)]);
}

//==============================================================================
int PatchControl::getCurrentProgram() const
{
    if (auto* parameter = parameterAt (ParameterIds::presetIndex))
        return (int) std::nearbyint ((double) parameter->getValue() * (numFactoryPresets - 1));

    return 0;
}

// A program may come inside a block: it applies as a move of "Preset" does, and the message thread tells the host.
// The program that is loaded stays as it is, changes made since included.
void PatchControl::setCurrentProgram (int index)
{
    const auto number = order.take();
    index = clampPresetIndex (index);

    if (index != getCurrentProgram())
        applyFactoryPreset (index, number);
}

void PatchControl::getState (juce::MemoryBlock& destData)
{
    destData = writeStateBlob (capturePatch());
}

void PatchControl::setState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    const auto number = order.take();

    {
        const auto turn = order.waitForTurn();
        restoreState (data, sizeInBytes, number);
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        patchChanged.sendSynchronousChangeMessage();

    deferredWork.triggerAsyncUpdate();
}

void PatchControl::setParameterValue (const juce::String& parameterId, float value)
{
    auto* parameter = parameterAt (parameterIndexOf (parameterId));

    if (parameter == nullptr)
        return;

    const auto normalised = toNormalised (*parameter, value);

    if (std::abs (parameter->getValue() - normalised) <= 1.0e-7f)
        return;

    if (parameter->isAutomatable())
        parameter->beginChangeGesture();

    parameter->setValueNotifyingHost (normalised);

    if (parameter->isAutomatable())
        parameter->endChangeGesture();
}

// Half a step of a stepped parameter, in normalised terms; next to nothing for a continuous one.
double PatchControl::toleranceOf (const juce::RangedAudioParameter& parameter) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    const auto span = (double) (range.end - range.start);
    return range.interval > 0.0f && span > 0.0 ? (double) range.interval / span / 2.0 : 1.0e-6;
}

float PatchControl::toNormalised (const juce::RangedAudioParameter& parameter, float value) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value)));
}

int PatchControl::parameterIndexOf (juce::StringRef parameterId) noexcept
{
    for (int i = 0; i < ParameterIds::numParameters; ++i)
        if (parameterId == juce::StringRef (ParameterIds::all[i]))
            return i;

    return -1;
}

//==============================================================================
// Any thread, the audio thread too: a move by the host or a control. Patch changes set the parameters without
// calling here.
void PatchControl::parameterValueChanged (int parameterIndex, float newValue)
{
    if (parameterIndex < 0 || parameterIndex >= ParameterIds::numParameters)
        return;

    const auto number = order.take();
    hostMoved[(size_t) parameterIndex] = newValue;

    if (parameterIndex == ParameterIds::presetIndex)
    {
        // A value within the preset loaded, the host handing back what it read, changes nothing.
        const auto presetIndex = clampPresetIndex ((int) std::nearbyint ((double) newValue * (numFactoryPresets - 1)));

        if (const auto previous = patchModel.getCurrentPresetIndex(); presetIndex != previous)
        {
            // The parameter moved already; the host's copy still shows the preset before, where the host's own
            // automation moved it.
            auto noted = notShown;
            shownBefore[(size_t) parameterIndex].compare_exchange_strong (
                noted, factoryValues[(size_t) previous][(size_t) parameterIndex]);
            applyFactoryPreset (presetIndex, number);
        }

        return;
    }

    raiseStamp (lastWrite[(size_t) parameterIndex], number);
    ++parameterMoves;

    // Only the message thread may post; the tick takes the others.
    if (juce::MessageManager::existsAndIsCurrentThread())
        deferredWork.triggerAsyncUpdate();
}

//==============================================================================
// In the caller's turn.
void PatchControl::applyWhole (const PatchState& patch, PatchOrder::Number number)
{
    const auto applied = asApplied (patch);
    const auto values = valuesOf (applied);
    auto landed = false;

    order.beginWrite();

    if (order.isNewer (number))
    {
        writeValues (values, number);
        patchModel.store (applied);
        order.land (number);
        landed = true;
    }

    order.endWrite();
    landLeftChanges();

    if (! landed)
        return;

    // Blocks that follow at once, as in an offline render, play the new phrase.
    engine.publishPhraseFor (audioBlock.getPhraseSettings());
    noteLanded();
}

void PatchControl::restoreState (const void* data, int sizeInBytes, PatchOrder::Number number)
{
    const auto restored = readStateBlob (data, sizeInBytes, readPatch(), getParameterDefaults());

    if (! restored)
        return;

    audioBlock.beginRestore();
    applyWhole (*restored, number);
    clearUndoHistory();
    ++stateRestoreCount;
    audioBlock.endRestore();
}

// Any thread, without waiting: while another thread writes, the change is left to it.
void PatchControl::applyFactoryPreset (int index, PatchOrder::Number number) noexcept
{
    if (order.tryBeginWrite())
    {
        writeFactoryPreset (index, number);
        order.endWrite();
    }
    else
    {
        order.leaveChange (number, index);
    }

    landLeftChanges();
}

// While writing.
void PatchControl::writeFactoryPreset (int index, PatchOrder::Number number) noexcept
{
    if (! order.isNewer (number))
        return;

    writeValues (factoryValues[(size_t) index], number);
    patchModel.storeFactoryModel (factoryPatches[(size_t) index]);
    order.land (number);
    // Its phrase is in the library.
    noteLanded();
}

// Whoever lets go of the patch lands what another thread left meanwhile, unless yet another one writes now and
// lands it itself.
void PatchControl::landLeftChanges() noexcept
{
    while (order.hasLeftChange() && order.tryBeginWrite())
    {
        PatchOrder::Number number = 0;
        int index = 0;

        if (order.takeLeftChange (number, index))
            writeFactoryPreset (index, number);

        order.endWrite();
    }
}

// While writing: sets the parameters without calling their listeners, and the host's copy with them; a parameter
// written by a newer change keeps its value. Until the host is told, each parameter changed keeps what it showed
// before, unless an earlier change did.
void PatchControl::writeValues (const Values& values, PatchOrder::Number number) noexcept
{
    HostValues changed;
    ValuePlaces places;
    int count = 0;

    for (int i = 0; i < ParameterIds::numParameters; ++i)
    {
        auto* parameter = parameterAt (i);
        auto& stamp = lastWrite[(size_t) i];

        if (parameter == nullptr || stamp.load() > number)
            continue;

        if (const auto before = parameter->getValue(); before != values[(size_t) i])
        {
            auto noted = notShown;
            shownBefore[(size_t) i].compare_exchange_strong (noted, before);

            parameter->setValue (values[(size_t) i]);
            places[(size_t) count] = i;
            changed[(size_t) count++] = hostValueOf (i, (double) before);
        }

        raiseStamp (stamp, number);
    }

    places[(size_t) count] = -1;
    changed[(size_t) count++] = HostLink::programValue (getCurrentProgram(), numFactoryPresets);
    copyToHostsController (changed, places, count);
}

void PatchControl::noteLanded() noexcept
{
    valuesToTell = true;
    ++patchVersion;
}

HostLink::Value PatchControl::hostValueOf (int place, double before) const noexcept
{
    const auto& parameter = *parameterList[(size_t) place];
    return { hostIds[(size_t) place],
             parameter.getParameterIndex(),
             (double) parameter.getValue(),
             before,
             (double) hostMoved[(size_t) place],
             toleranceOf (parameter) };
}

// Any thread. What the host's copy shows from now on is what a later change replaces there.
void PatchControl::copyToHostsController (const HostValues& values, const ValuePlaces& places, int count) noexcept
{
    std::array<bool, std::tuple_size<HostValues>::value> wentIn{};
    hostLink.copyToController (values.data(), count, wentIn.data());

    for (int i = 0; i < count; ++i)
        if (wentIn[(size_t) i] && places[(size_t) i] >= 0)
            shownBefore[(size_t) places[(size_t) i]] = (float) values[(size_t) i].normalised;
}

// In the caller's turn: the values that changed since the host was last told, and the program; the next telling
// starts afresh.
int PatchControl::valuesToTellHost (HostValues& values, ValuePlaces& places) noexcept
{
    int count = 0;

    for (int i = 0; i < ParameterIds::numParameters; ++i)
    {
        if (const auto before = shownBefore[(size_t) i].exchange (notShown);
            parameterAt (i) != nullptr && ! std::isnan (before))
        {
            places[(size_t) count] = i;
            values[(size_t) count++] = hostValueOf (i, (double) before);
        }
    }

    places[(size_t) count] = -1;
    values[(size_t) count++] = HostLink::programValue (getCurrentProgram(), numFactoryPresets);
    return count;
}

// Message thread, outside every call of the host: it may hold its own locks during one.
void PatchControl::tellHostOfChanges (bool transportRolls)
{
    HostValues values;
    ValuePlaces places;
    int count = 0;

    {
        const auto turn = order.waitForTurn();
        count = valuesToTellHost (values, places);
    }

    // Without the turn: the host may call back from here.
    hostLink.tellHost (processor, values.data(), count, transportRolls);
}

// The parameter tree records its changes in the undo manager from the message thread's timer; cleared from a host's
// thread, the two would change its lists at once.
void PatchControl::clearUndoHistory()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoManager.clearUndoHistory();
    else
        undoHistoryToClear = true;
}

//==============================================================================
void PatchControl::runDeferredWork()
{
    // A new bar length: the factory presets' phrases for it, once for the whole process.
    if (! factoryPhrases->isPrepared (engine.getTicksPerBar()))
        factoryPhrases->prepare (engine.getTicksPerBar());

    {
        const auto turn = order.waitForTurn();

        if (engine.getPendingRegenerations() != 0)
            engine.applyPendingRegeneration();
    }

    if (undoHistoryToClear.exchange (false))
        undoManager.clearUndoHistory();

    // Rolling: the host runs blocks with its transport playing.
    const auto blocksRun = audioBlock.getBlocksRun();
    const auto transportRolls = audioBlock.isTransportRolling() && blocksRun != blocksRunAtLastTick;
    blocksRunAtLastTick = blocksRun;

    if (valuesToTell.exchange (false))
        tellHostOfChanges (transportRolls);

    hostNotifier.tellWhatWaits();

    const auto version = patchVersion.load();
    const auto moves = parameterMoves.load();

    if (version != versionTold || moves != movesTold)
    {
        versionTold = version;
        movesTold = moves;
        patchChanged.sendSynchronousChangeMessage();
    }
}

PatchState PatchControl::getParameterDefaults() const
{
    PatchState defaults;

    for (size_t k = 0; k < defaults.values.size(); ++k)
        if (auto* parameter = parameterAt (presetParameterPlaces[k]))
            defaults.values[k] = parameter->convertFrom0to1 (parameter->getDefaultValue());

    if (auto* preset = parameterAt (ParameterIds::presetIndex))
        defaults.presetIndex = juce::roundToInt (preset->convertFrom0to1 (preset->getDefaultValue()));

    return defaults;
}
