#pragma once

#include "Processor/Engine/PhraseGenerator.h"

#include <cstring>

// One configuration and the fingerprint of its phrase, checked by the unit tests and by the sanitizer build, so
// that every build of the generator is seen to give the same phrase bit for bit.
inline PhraseConfig pinnedConfig()
{
    PhraseConfig config;
    config.division = 3;
    config.density = 0.6f;
    config.leap = 0.7f;
    config.rhythm = 0.8f;
    config.seed = 4242;
    config.allowed = PadMasks::allPads;
    return config;
}

constexpr std::uint64_t pinnedFingerprint = 3612702431801512619ull;

inline std::uint64_t fingerprint (const PhraseSlot& slot)
{
    auto hash = (std::uint64_t) slot.stepCount;

    for (const auto& variant : slot.variants)
        for (const auto& step : variant)
        {
            std::uint32_t velocityBits;
            std::memcpy (&velocityBits, &step.velocity, sizeof velocityBits);
            hash = mixCombine (hash, ((std::uint64_t) step.on << 40) | ((std::uint64_t) step.pad << 32) | velocityBits);
        }

    return mixCombine (hash, slot.generatorHash);
}
