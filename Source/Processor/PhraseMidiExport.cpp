/*
 * Answers the editor's questions about the phrase through the audio block's active roots, and
 * writes the phrase over the first root.
 */
#include "Processor/PhraseMidiExport.h"

bool PhraseMidiExport::hasRoot() const noexcept
{
    return FirstRoot::rootOf (audioBlock.getActiveRoots().getFirstRootPacked()) >= 0;
}

bool PhraseMidiExport::hasActiveRoots() const noexcept
{
    int roots[maxActiveRoots]{};
    return audioBlock.getActiveRoots().read (roots) > 0;
}

bool PhraseMidiExport::writeTo (const juce::File& file) const
{
    // The packed root is read once, so root and velocity come from the same value; a negative root
    // writes nothing.
    const auto packed = audioBlock.getActiveRoots().getFirstRootPacked();
    const auto root = FirstRoot::rootOf (packed);

    if (root < 0)
        return false;

    return engine.writePhraseMidiFile (file, root, FirstRoot::velocityOf (packed), audioBlock.getBpm(),
                                       audioBlock.getTimeSigNumerator(), audioBlock.getTimeSigDenominator(),
                                       patchModel.getGridDirection() != 0);
}
