#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the format and layer checks, the unit and host
# tests, the same under ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer (each sanitizer
# in a build of its own, since every library must carry it), the fuzz targets, and the Windows build under Wine,
# which runs beside the other phases once the Linux build is there. A line names each phase as it starts; a phase
# that fails says so and ends the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
tsan="$root/build-tsan"
memory="$root/build-fuzz"
windows_log="$root/build-windows/test.log"
jobs=$(nproc)
current=""
windows_pid=""

phase() {
    current="$*"
    echo "test: $current"
}

finish() {
    local status=$?
    # The Windows phase runs in a process group of its own, so that a failure elsewhere ends all of it.
    [ -n "$windows_pid" ] && kill -- "-$windows_pid" 2> /dev/null && wait "$windows_pid" 2> /dev/null
    [ "$status" -ne 0 ] && echo "test: FAILED while $current" >&2
    exit "$status"
}
trap finish EXIT

# Builds the given targets of a folder as one of the project's builds (tools/configure.sh); ninja prints nothing
# but what the compilers say.
build_targets() {
    local kind="$1" folder="$2"
    shift 2
    "$root/tools/configure.sh" "$kind" "$folder"
    cmake --build "$folder" --target "$@" -- --quiet -j "$jobs"
}

phase "installing what is missing"
"$root/tools/setup.sh"
"$root/tools/setup.sh" --windows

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

phase "cross-building for Windows and testing that build under Wine, beside the phases below ($windows_log)"
mkdir -p "$(dirname "$windows_log")"
setsid "$root/tools/test-windows.sh" --quiet -j "$jobs" > "$windows_log" 2>&1 &
windows_pid=$!

phase "running the unit and host tests"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"

phase "building the ThreadSanitizer tests into $tsan"
build_targets thread "$tsan" mivo-sanitize-tests

phase "running the ThreadSanitizer tests"
ctest --test-dir "$tsan" --output-on-failure -L sanitize -j "$jobs"

phase "building the unit tests, the plug-in and mivo-host with AddressSanitizer and UndefinedBehaviorSanitizer into $memory"
build_targets memory "$memory" mivo-memory-tests

# A leak, an invalid access or undefined behaviour ends the program that has it, and so fails its test. Of the host
# tests, those of the processor's paths that a host drives, and the editor opened and closed in a window.
phase "running the unit, sanitizer and host tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$memory" --output-on-failure --timeout 600 -j "$jobs" -L "unit|sanitize|host" \
    -R "shard|threads|shutdown|host\.test_(state|plugin_info|command_line|audio_block|editor_window)$"

phase "fuzzing the readers of outside input"
MIVO_FUZZ_BUILD_DIR="$memory" "$root/tools/run-fuzzers.sh"

phase "waiting for the Windows build and its tests under Wine"
windows_status=0
wait "$windows_pid" || windows_status=$?
windows_pid=""
tail -n 40 "$windows_log"
[ "$windows_status" -eq 0 ]

phase "all tests passed"
