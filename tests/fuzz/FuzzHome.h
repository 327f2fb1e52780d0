#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Points HOME at a fresh temporary folder for the whole run, so that a fuzzer never reads or writes the user's
// own files, and removes that folder again at exit. The folder lives in memory where the system offers that: the
// favourites target writes files for every input, and JUCE syncs each one to the disk.
inline void useTemporaryHome()
{
    static char inMemory[] = "/dev/shm/mivo-fuzz-home-XXXXXX";
    static char onDisk[] = "/tmp/mivo-fuzz-home-XXXXXX";
    static const char* home = nullptr;

    home = mkdtemp (inMemory);

    if (home == nullptr)
        home = mkdtemp (onDisk);

    if (home == nullptr || setenv ("HOME", home, 1) != 0)
        std::abort();

    std::atexit ([] { juce::File (home).deleteRecursively(); });
}

// A broken invariant is reported like a crash.
inline void check (bool condition)
{
    if (! condition)
        std::abort();
}
