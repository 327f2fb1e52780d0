#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the format and layer checks, the unit and host
# tests, the same under ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer (each sanitizer
# in a build of its own, since every library must carry it), the fuzz targets, and the Windows build under Wine.
# A line names each phase as it starts; a phase that fails says so and ends the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
tsan="$root/build-tsan"
memory="$root/build-fuzz"
jobs=$(nproc)
current=""

phase() {
    current="$*"
    echo "test: $current"
}

trap 'echo "test: FAILED while $current" >&2' ERR

# Builds the given targets of a configured folder; ninja prints nothing but what the compilers say.
build_targets() {
    local folder="$1"
    shift
    cmake --build "$folder" --target "$@" -- --quiet
}

phase "installing what is missing"
"$root/tools/setup.sh"

phase "checking the format"
"$root/tools/check-format.sh"

phase "building into $build (the first build compiles JUCE and takes a few minutes)"
"$root/tools/build.sh" --quiet

phase "checking the layers"
"$root/tools/check-layers.sh" "$build"

phase "checking that a second build has nothing to do"
if ! "$root/tools/build.sh" | grep -q "no work to do"; then
    echo "test: the build is not incremental: a second build would do work" >&2
    false
fi

phase "running the unit and host tests"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"

phase "building the ThreadSanitizer tests into $tsan"
"$root/tools/configure.sh" thread "$tsan"
build_targets "$tsan" mivo-sanitize-tests

phase "running the ThreadSanitizer tests"
ctest --test-dir "$tsan" --output-on-failure -L sanitize -j "$jobs"

phase "building the unit tests, the plug-in and mivo-host with AddressSanitizer and UndefinedBehaviorSanitizer into $memory"
"$root/tools/configure.sh" memory "$memory"
build_targets "$memory" mivo-memory-tests

# A leak, an invalid access or undefined behaviour ends the program that has it, and so fails its test.
phase "running the unit, sanitizer and host tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$memory" --output-on-failure --timeout 600 -L "unit|sanitize|host" -j "$jobs"

phase "fuzzing the readers of outside input"
MIVO_FUZZ_BUILD_DIR="$memory" "$root/tools/run-fuzzers.sh"

phase "cross-building for Windows and testing that build under Wine"
"$root/tools/test-windows.sh" --quiet

phase "all tests passed"
