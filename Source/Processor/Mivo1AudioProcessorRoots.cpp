/*
 * Keeps the active roots in step with the held keys. updateActiveRoots lets the tracker choose up
 * to maxActiveRoots keys, releases the voices of roots no longer chosen, then publishes the new
 * set and the packed first root.
 */
#include "Processor/Mivo1AudioProcessor.h"

#include <algorithm>

void Mivo1AudioProcessor::updateActiveRoots()
{
    int chosen[maxActiveRoots]{};
    const int chosenCount = heldNotes.chooseHeldNotes (chosen);

    for (int i = 0; i < activeRootCount; ++i)
        if (std::find (chosen, chosen + chosenCount, activeRoots[i]) == chosen + chosenCount)
            voices.noteOff (activeRoots[i]);

    std::copy (std::begin (chosen), std::end (chosen), std::begin (activeRoots));
    activeRootCount = chosenCount;
    publishActiveRoots();
}

void Mivo1AudioProcessor::publishActiveRoots()
{
    activeRootSet.publish (activeRoots, activeRootCount);
    firstRootPacked = packFirstRoot (heldNotes, activeRoots, activeRootCount);
}

int Mivo1AudioProcessor::getActiveRoots (int* roots) const noexcept
{
    return activeRootSet.read (roots);
}
