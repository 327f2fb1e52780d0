#pragma once

#include "Processor/AudioBlockRunner.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/PatchModel.h"
#include "Processor/Views/PhraseFileView.h"

#include <juce_core/juce_core.h>

/** The current phrase over the first active root, with the tempo and time signature the blocks last saw, as a
    Standard MIDI File. */
class PhraseMidiExport final : public PhraseFileView
{
public:
    PhraseMidiExport (const PhraseEngine& engineToRead, const AudioBlockRunner& audioBlockToRead,
                      const PatchModel& patchModelToRead)
        : engine (engineToRead)
        , audioBlock (audioBlockToRead)
        , patchModel (patchModelToRead)
    {
    }

    bool hasRoot() const noexcept override;
    bool writeTo (const juce::File& file) const override;
    bool hasActiveRoots() const noexcept override;
    bool hasNotes() const noexcept override { return engine.isPublishedNonEmpty(); }

private:
    const PhraseEngine& engine;
    const AudioBlockRunner& audioBlock;
    const PatchModel& patchModel;
};
