#pragma once

#include <array>
#include <cstddef>

/** Band-limited single-cycle tables shared by every voice: four shapes, each at seven levels that halve the
    number of harmonics (64 down to 1), so a note can always read a table whose partials stay below Nyquist. */
class Wavetables
{
public:
    static constexpr int numShapes = 4;
    static constexpr int numLevels = 7;
    static constexpr int tableSize = 2048;
    static constexpr int maxHarmonics = 64;

    using Table = std::array<float, tableSize>;

    /** Built on first use, safely from any thread, and read-only afterwards. */
    static const Wavetables& get();

    const Table& getTable (int shape, int level) const noexcept
    {
        return tables[(std::size_t) shape][(std::size_t) level];
    }

    /** Every table again as segments, each sample beside the rise to the next one (the last rises to the first), so
        one read gives both ends of an interpolation; the rise is the same float that subtracting the two gives.
        The segments of a shape and level start at segmentOffset (shape, level). */
    const float* getSegments() const noexcept { return segments.data(); }

    static constexpr int segmentOffset (int shape, int level) noexcept
    {
        return (shape * numLevels + level) * 2 * tableSize;
    }

private:
    Wavetables();

    std::array<std::array<Table, numLevels>, numShapes> tables;
    std::array<float, (std::size_t) (numShapes* numLevels * 2 * tableSize)> segments;
};
