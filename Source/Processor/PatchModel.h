#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/HostNotifier.h"
#include "Processor/PatchState.h"
#include "Processor/SpinLock.h"
#include "Processor/Views/PatchModelView.h"
#include "Processor/Views/UserPresetIdentityView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The part of the patch that lives outside the parameters: pad maps, direction, scale, the exact seed, the
    factory preset the patch is based on and the identity of the user preset it came from. Any thread reads it; the
    audio thread only ever stores a factory preset's pad maps, without touching the identity's strings.

    The seed lives in the "seed" parameter, whose float cannot hold every seed: the exact seed is kept beside the
    value it set the parameter to, and counts only while the parameter still holds that value.

    The editor sees it through the two views it implements: this part of the patch and the user preset's identity. */
class PatchModel final : public EditablePatchModel, public UserPresetIdentityView
{
public:
    PatchModel (juce::AudioProcessorValueTreeState& parameters, HostNotifier& hostNotifier);

    void setAboveGridMask (PadMask mask) override;
    void setBelowGridMask (PadMask mask) override;
    /** The mask of the current direction. */
    void setActiveGridMask (PadMask mask);
    PadMask getAboveGridMask() const noexcept { return aboveMask.load(); }
    PadMask getBelowGridMask() const noexcept { return belowMask.load(); }
    PadMask getActiveGridMask() const noexcept override;
    void setGridDirection (int direction) override;
    int getGridDirection() const noexcept override { return gridDirection.load(); }
    void setScaleIndex (int index) override;
    int getScaleIndex() const noexcept override { return scaleIndex.load(); }
    void setPadEnabled (int row, int column, bool on) override;
    bool isPadEnabled (int row, int column) const noexcept override;

    void setSeed (int value) override;
    int getSeed() const noexcept;
    /** The normalised value of the seed parameter that stands for this seed, as the parameter holds it. */
    float seedParameterValueOf (int seed) const noexcept;

    /** The factory preset the patch was last applied from; -1 before the first. */
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex.load(); }

    void setUserPresetIdentity (const juce::String& id, const juce::String& name) override;
    bool getUserPresetIdentity (juce::String& id, juce::String& name) const override;

    /** Stores an applied patch's pad maps, direction, scale, exact seed and identity, without telling the host;
        the seed parameter is its caller's to set. */
    void store (const PatchState& applied);
    /** Any thread, the audio thread too: stores a factory preset's pad maps, direction, scale and exact seed; the
        identity counts as empty from then on. */
    void storeFactoryModel (const PatchState& factoryPatch) noexcept;

private:
    void storeModel (const PatchState& patch) noexcept;
    void storeExactSeed (int seed) noexcept;
    void setUserPresetIdentityQuietly (const juce::String& id, const juce::String& name);
    // Stores a value by exchange and tells the host when it changed.
    template <typename Value>
    void exchangeAndNotify (std::atomic<Value>& target, Value value);

    HostNotifier& hostNotifier;
    juce::AudioParameterInt* seedParameter = nullptr;

    std::atomic<PadMask> aboveMask{ PadMasks::rootPad };
    std::atomic<PadMask> belowMask{ PadMasks::rootPad };
    std::atomic<int> gridDirection{ 0 };
    std::atomic<int> scaleIndex{ 0 };
    mutable SpinLock userPresetLock;
    juce::String userPresetId, userPresetName;
    // A factory preset the audio thread loaded, which must not free the strings: they count as empty.
    std::atomic<bool> userPresetClearedOnAudioThread{ false };
    // The exact seed in the low half, the bits of the parameter value it stands for in the upper half.
    std::atomic<std::uint64_t> exactSeed{ 0 };
    std::atomic<int> currentPresetIndex{ -1 };

    JUCE_DECLARE_NON_COPYABLE (PatchModel)
};
