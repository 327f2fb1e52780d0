// Restores arbitrary bytes as the host's state blob. Whatever is accepted must leave the processor in range, and
// the state saved afterwards must be accepted again.

#include "FuzzHome.h"

#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"

#include <juce_events/juce_events.h>

namespace
{
// Made once and never torn down: JUCE's own statics go first at exit, so an orderly shutdown would crash.
Mivo1AudioProcessor& getProcessor()
{
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new Mivo1AudioProcessor();
    juce::ignoreUnused (juceInitialiser);
    return *processor;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    useTemporaryHome();
    getProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = getProcessor();
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    const auto& model = processor.getPatchModel();
    const auto inStoredForm = [] (PadMask mask) { return mask == PadMasks::toStoredForm (mask); };
    check (inStoredForm (model.getAboveGridMask()) && inStoredForm (model.getBelowGridMask()));
    check (model.getGridDirection() == 0 || model.getGridDirection() == 1);
    check (model.getScaleIndex() >= 0 && model.getScaleIndex() < numScales);
    check (model.getSeed() >= 1 && model.getSeed() <= maxSeed);
    check (model.getCurrentPresetIndex() >= 0 && model.getCurrentPresetIndex() < numFactoryPresets);

    for (auto* parameter : processor.getParameters())
        check (std::isfinite (parameter->getValue()));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto restoresBefore = processor.getPatchControl().getStateRestoreCount();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    check (processor.getPatchControl().getStateRestoreCount() == restoresBefore + 1);
    return 0;
}
