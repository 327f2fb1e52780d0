#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Points HOME at a fresh folder in TMPDIR (else /tmp) for the whole run, so that a fuzzer never reads or writes
// the user's own files, and removes that folder again at exit. A run that stops on a finding leaves it behind:
// tools/run-fuzzers.sh points TMPDIR into a scratch folder of its own, which it removes.
inline void useTemporaryHome()
{
    static std::string home;
    const auto* folder = std::getenv ("TMPDIR");
    home = std::string (folder != nullptr && *folder != 0 ? folder : "/tmp") + "/mivo-fuzz-home-XXXXXX";

    if (mkdtemp (home.data()) == nullptr || setenv ("HOME", home.c_str(), 1) != 0)
        std::abort();

    std::atexit ([] { juce::File (home).deleteRecursively(); });
}

// A broken invariant is reported like a crash.
inline void check (bool condition)
{
    if (! condition)
        std::abort();
}
