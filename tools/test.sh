#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the format and layer checks, the unit and host
# tests, the processor under ThreadSanitizer and the fuzz targets (each sanitizer in a build of its own, since
# every library must carry it), and the Windows build under Wine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
jobs=$(nproc)

phase() {
    echo "test: $*"
}

phase "installing what is missing"
"$root/tools/setup.sh"

phase "checking the format"
"$root/tools/check-format.sh"

phase "building into $build (the first build compiles JUCE and takes a few minutes)"
"$root/tools/build.sh"

phase "checking the layers"
"$root/tools/check-layers.sh" "$build"

phase "checking that a second build has nothing to do"
if ! "$root/tools/build.sh" | grep -q "no work to do"; then
    echo "test: the build is not incremental: a second build would do work" >&2
    exit 1
fi

phase "running the unit and host tests"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"

tsan="$root/build-tsan"
phase "building the ThreadSanitizer tests into $tsan"
if [ ! -f "$tsan/build.ninja" ]; then
    cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIVO_SANITIZER=thread > /dev/null
fi
cmake --build "$tsan" --target mivo-sanitize-tests

phase "running the ThreadSanitizer tests"
ctest --test-dir "$tsan" --output-on-failure -L sanitize

phase "fuzzing the readers of outside input"
"$root/tools/run-fuzzers.sh"

phase "cross-building for Windows and testing that build under Wine"
"$root/tools/test-windows.sh"

phase "all tests passed"
