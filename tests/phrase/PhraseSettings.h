#pragma once

#include "Processor/Engine/PhraseGenerator.h"

// The settings the engine is configured with, in the order tests name them.
inline PhraseConfig phraseSettings (int division, float density, float leap, float rhythm, int seed, PadMask allowed,
                                    int feel)
{
    PhraseConfig settings;
    settings.division = division;
    settings.density = density;
    settings.leap = leap;
    settings.rhythm = rhythm;
    settings.seed = seed;
    settings.allowed = allowed;
    settings.feel = feel;
    return settings;
}
