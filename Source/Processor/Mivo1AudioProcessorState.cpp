#include "Processor/Mivo1AudioProcessor.h"

#include "Processor/NumberText.h"
#include "Processor/ParameterLayout.h"
#include "Processor/StateFormat.h"

#include <cmath>

namespace
{
constexpr const char* stateTreeType = "PARAMETERS";
constexpr const char* productId = "Mivo1";
constexpr int stateSchema = 5;
constexpr int gridSchema = 1;
constexpr int maxStateSize = 1048576;

juce::String toHex (PadMask mask)
{
    return juce::String::toHexString ((juce::int64) mask);
}

// The parameter tree would read each entry's value text with JUCE's number reader; ours reads it first and hands
// on the number. A value that is no number a float holds would carry garbage, NaN or infinity into the sound, so it
// is dropped and the parameter falls back to its default, as when the value is missing. An entry may name its
// value more than once: the first counts, as it would for the tree, and no other is left for JUCE to read.
void readParameterValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (! child.hasProperty ("value"))
            continue;

        const auto value = parseFloatNumber (child["value"].toString());

        while (child.hasProperty ("value"))
            child.removeProperty ("value", nullptr);

        if (value)
            child.setProperty ("value", *value, nullptr);
    }
}
}

void Mivo1AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();

    auto state = parameters.copyState();
    // At the top of its range the seed parameter's float holds 1000000000; the entry keeps to the seed's range.
    auto seedEntry = state.getChildWithProperty ("id", ParameterIds::seed);

    if (seedEntry.hasProperty ("value"))
        seedEntry.setProperty ("value", (double) seedFromParameterValue (seedEntry["value"]), nullptr);

    auto xml = state.createXml();

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (state.getType());

    // A restored tree keeps the attributes of the state it came from; written afresh they keep their order and
    // carry no stale user-preset identity.
    xml->removeAllAttributes();

    const auto presetIndex = getCurrentProgram();
    xml->setAttribute ("productId", productId);
    xml->setAttribute ("stateSchema", stateSchema);
    xml->setAttribute ("gridSchema", gridSchema);
    xml->setAttribute ("gridBits", toHex (aboveMask.load()));
    xml->setAttribute ("gridBitsBelow", toHex (belowMask.load()));
    xml->setAttribute ("gridDirection", gridDirection.load());
    xml->setAttribute ("scale", scaleIndex.load());
    xml->setAttribute ("presetIndex", presetIndex);
    xml->setAttribute ("presetId", getFactoryPresetId (clampPresetIndex (presetIndex)));
    xml->setAttribute ("seed", seed.load());

    {
        const SpinLock::ScopedLock lock (userPresetLock);

        if (userPresetId.isNotEmpty())
        {
            xml->setAttribute ("userPresetId", userPresetId);
            xml->setAttribute ("userPresetName", userPresetName);
        }
    }

    copyXmlToBinary (*xml, destData);
}

void Mivo1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        ! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The host reads the parameters as soon as this returns, and on Linux every host call comes from off the
        // message thread. The restore itself stays on the message thread, which changes the parameter tree, the pad
        // maps and the user-preset strings too; a blob not restored yet is replaced.
        handOverToMessageThread (
            [&] (juce::uint64 request)
            {
                pendingState.replaceAll (data, (size_t) sizeInBytes);
                pendingStateRequest = request;
            });
        return;
    }

    juce::uint64 older;
    {
        const SpinLock::ScopedLock lock (pendingStateLock);
        older = newestHandOver;
    }

    // What a host thread asked for before this state must not land over it later.
    if (restoreStateFromBinary (data, sizeInBytes))
        dropHandOversUpTo (older);
}

bool Mivo1AudioProcessor::restoreStateFromBinary (const void* data, int sizeInBytes)
{
    if (! applyStateFromBinary (data, sizeInBytes))
        return false;

    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    return true;
}

bool Mivo1AudioProcessor::applyStateFromBinary (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTreeType))
        return false;

    if (xml->hasAttribute ("productId"))
    {
        if (! xml->getStringAttribute ("productId").equalsIgnoreCase (productId))
            return false;
    }
    else if (! isLegacyParameterState (*xml))
    {
        return false;
    }

    if (xml->hasAttribute ("stateSchema"))
    {
        const auto schema = parseDecimalInteger (xml->getStringAttribute ("stateSchema"));

        if (schema < 0 || schema > stateSchema)
            return false;
    }

    restoringState = true;
    stateChanged = true;
    const auto previousLoading = loadingPreset.exchange (true);

    auto tree = juce::ValueTree::fromXml (*xml);
    readParameterValues (tree);
    parameters.replaceState (tree);

    loadingPreset = previousLoading;

    // The id names the same preset in every version; the index is only a fallback.
    const auto* rawPreset = parameters.getRawParameterValue (ParameterIds::preset);
    auto index = clampPresetIndex (rawPreset != nullptr ? juce::roundToInt (rawPreset->load()) : 0);
    const auto indexFromId =
        xml->hasAttribute ("presetId") ? findFactoryPreset (xml->getStringAttribute ("presetId")) : -1;

    if (indexFromId >= 0)
        index = indexFromId;
    else if (xml->hasAttribute ("presetIndex"))
        index = clampPresetIndex (getDecimalIntAttribute (*xml, "presetIndex", 0));

    currentPresetIndex = index;

    if (auto* presetParameter = parameters.getParameter (ParameterIds::preset))
    {
        const auto normalised = presetParameter->convertTo0to1 ((float) index);

        if (std::abs (presetParameter->getValue() - normalised) > 1.0e-7f)
        {
            const auto wasLoading = loadingPreset.exchange (true);
            presetParameter->setValueNotifyingHost (normalised);
            loadingPreset = wasLoading;
        }
    }

    pendingProgramIndex = index;
    programChangePending = false;

    auto scale = scaleIndex.load();

    if (xml->hasAttribute ("scale"))
        scale = juce::jlimit (0, numScales - 1, getDecimalIntAttribute (*xml, "scale", 0));
    else if (scale == 0)
        scale = getFactoryPreset (index).scale;

    const auto readMask = [&xml] (const char* name, PadMask fallback)
    {
        auto mask = fallback;

        if (xml->hasAttribute (name))
            parseHexMask (xml->getStringAttribute (name), mask);

        return PadMasks::toStoredForm (mask);
    };

    aboveMask = readMask ("gridBits", getFactoryPresetAboveMask (index));
    belowMask = readMask ("gridBitsBelow", getFactoryPresetBelowMask (index));
    gridDirection = getDecimalIntAttribute (*xml, "gridDirection", 0) != 0 ? 1 : 0;
    scaleIndex = scale;

    if (xml->hasAttribute ("seed"))
    {
        auto value = getDecimalIntAttribute (*xml, "seed", 0);

        if (value < 1 || value > maxSeed)
            value = seed.load();

        setSeed (value);
    }

    {
        const SpinLock::ScopedLock lock (userPresetLock);
        userPresetId = xml->getStringAttribute ("userPresetId");
        userPresetName = xml->getStringAttribute ("userPresetName");
    }

    // Blocks that follow at once, as in an offline render of a saved project, play the restored phrase.
    engine.publishPhraseFor (getPhraseSettings());

    ++stateRestoreCount;
    stateChanged = true;
    restoringState = false;
    return true;
}
