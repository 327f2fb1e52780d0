#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace juce
{
// Lets failed expectations show the strings instead of the array's bytes.
inline void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{ " << strings.joinIntoString (" | ") << " }";
}
}
