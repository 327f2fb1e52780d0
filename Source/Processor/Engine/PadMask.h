#pragma once

#include <cstdint>

// One 7 x 7 pad map: pad (row, column) is bit row * 7 + column and stands for that many semitones from the root.
using PadMask = std::uint64_t;

namespace PadMasks
{
constexpr int gridSize = 7;
constexpr int highestOffset = 48;
constexpr PadMask rootPad = 1;
constexpr PadMask allPads = (PadMask (1) << (highestOffset + 1)) - 1;

// Keeps offsets 0..48 and always sets the root pad.
constexpr PadMask toStoredForm (PadMask mask) noexcept
{
    return (mask & allPads) | rootPad;
}
}

constexpr int numScales = 8;

// The 12-bit interval mask of a scale; an index outside 0..7 gives the chromatic mask.
int scaleIntervals (int scaleIndex) noexcept;

// The pads a scale allows above (or, mirrored in pitch class, below) the root.
PadMask scaleIntervalMask (int scaleIndex, bool below) noexcept;

// Moves every offset to the offset of the same pitch class in the other direction within its octave.
PadMask mirrorGridMask (PadMask mask) noexcept;

// The MIDI note a pad plays over a root: the pad's offset up (or down) from the root, folded into 0..127 by
// moving it into the top or bottom octave of its pitch class.
int padNoteForRoot (int root, int pad, bool below) noexcept;
