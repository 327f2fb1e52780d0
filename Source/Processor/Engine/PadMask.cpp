/*
 * Turns a scale's interval mask into a pad mask of offsets above or below the root, mirrors pad
 * masks between the two directions, and maps a pad over a root to a MIDI note folded into 0..127.
 */
#include "Processor/Engine/PadMask.h"

#include <algorithm>

namespace
{
constexpr int scaleMasks[numScales] = { 0xFFF, 0xAB5, 0x5AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5, 0x56B };
}

int scaleIntervals (int scaleIndex) noexcept
{
    // Index 0 and any index out of range both give the first mask.
    return (scaleIndex >= 1 && scaleIndex < numScales) ? scaleMasks[scaleIndex] : scaleMasks[0];
}

PadMask scaleIntervalMask (int scaleIndex, bool below) noexcept
{
    const auto intervals = scaleIntervals (scaleIndex);
    PadMask mask = PadMasks::rootPad;

    for (int i = 1; i <= PadMasks::highestOffset; ++i)
    {
        auto pitchClass = i % 12;

        // Below the root, offset 5 is tested as pitch class 7; octaves stay at 0.
        if (below && pitchClass != 0)
            pitchClass = 12 - pitchClass;

        if ((intervals >> pitchClass) & 1)
            mask |= PadMask (1) << i;
    }

    return mask;
}

PadMask mirrorGridMask (PadMask mask) noexcept
{
    PadMask mirrored = mask & PadMasks::rootPad;

    for (int i = 1; i <= PadMasks::highestOffset; ++i)
        if ((mask >> i) & 1)
            mirrored |= PadMask (1) << (12 - (i % 12) + 12 * ((i - 1) / 12));

    return mirrored;
}

int padNoteForRoot (int root, int pad, bool below) noexcept
{
    const auto offset = std::clamp (pad, 0, PadMasks::highestOffset);
    auto note = std::clamp (root, 0, 127) + (below ? -offset : offset);

    // Example: root 120 and pad 10 give 130, folded to 118, which has the same pitch class.
    if (note > 127)
        note = 116 + (note - 128) % 12;
    else if (note < 0)
        note = 11 - (-note - 1) % 12;

    return std::min (note, 127);
}
