/*
 * Keeps the audio thread's roots in step with the held keys. follow picks the newest held notes,
 * stops the voices of roots it dropped, then publishes the set and the packed first root for other
 * threads.
 */
#include "Processor/ActiveRoots.h"

#include <algorithm>

void ActiveRoots::follow (const HeldNoteTracker& heldNotes, SynthVoiceBank& voices)
{
    int chosen[maxActiveRoots]{};
    const int chosenCount = heldNotes.chooseHeldNotes (chosen);

    // This runs before the copy because the old roots are needed to find the dropped ones.
    for (int i = 0; i < count; ++i)
        if (std::find (chosen, chosen + chosenCount, roots[i]) == chosen + chosenCount)
            voices.noteOff (roots[i]);

    std::copy (std::begin (chosen), std::end (chosen), std::begin (roots));
    count = chosenCount;
    publish (heldNotes);
}

void ActiveRoots::clear (const HeldNoteTracker& heldNotes) noexcept
{
    std::fill (std::begin (roots), std::end (roots), 0);
    count = 0;
    publish (heldNotes);
}

void ActiveRoots::publish (const HeldNoteTracker& heldNotes) noexcept
{
    published.publish (roots, count);
    firstRootPacked = packFirstRoot (heldNotes, roots, count);
}

bool ActiveRoots::contains (int note) const noexcept
{
    return std::find (roots, roots + count, note) != roots + count;
}
