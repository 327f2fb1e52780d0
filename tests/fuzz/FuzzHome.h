#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Points HOME at a fresh temporary folder for the whole run, so that a fuzzer never reads or writes the user's
// own files, and removes that folder again at exit.
inline void useTemporaryHome()
{
    static char homeTemplate[] = "/tmp/mivo-fuzz-home-XXXXXX";

    if (mkdtemp (homeTemplate) == nullptr || setenv ("HOME", homeTemplate, 1) != 0)
        std::abort();

    std::atexit ([] { juce::File (homeTemplate).deleteRecursively(); });
}

// A broken invariant is reported like a crash.
inline void check (bool condition)
{
    if (! condition)
        std::abort();
}
