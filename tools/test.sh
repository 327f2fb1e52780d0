#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the format and layer checks, the unit and host
# tests, the same under ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer (each sanitizer
# in a build of its own, since every library must carry it), the fuzz targets, and the Windows build under Wine.
# The Windows and the two sanitizer builds run beside the other phases, and each group of tests starts as soon as
# what it tests is built. A line names each phase as it starts; a phase that fails says so and ends the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
tsan="$root/build-tsan"
memory="$root/build-fuzz"
jobs=$(nproc)
# Compile jobs of each build that runs beside others: the three together use the cores and stay within the memory.
side_jobs=$((jobs / 2 + 1))
current=""
background=()

# Each phase's line starts with the time since the run began, so that the log shows what each phase took.
phase() {
    current="$*"
    printf 'test: [%02d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$current"
}

finish() {
    local status=$?
    # Each background phase runs in a process group of its own, so that a failure elsewhere ends all of it.
    for pid in "${background[@]}"; do
        kill -- "-$pid" 2> /dev/null && wait "$pid" 2> /dev/null
    done
    [ "$status" -ne 0 ] && echo "test: FAILED while $current" >&2
    exit "$status"
}
trap finish EXIT

# Starts a command in the background with its output in a log; sets started to its process.
start() {
    local log="$1"
    shift
    mkdir -p "$(dirname "$log")"
    setsid "$@" > "$log" 2>&1 &
    started=$!
    background+=("$started")
}

# Takes a finished command off the list that finish stops. By whole entries: a pattern would also cut its digits out
# of a longer process number, and what was left (a "1", say) would have finish signal processes it never started.
forget_background() {
    local kept=() entry
    for entry in "${background[@]}"; do
        [ "$entry" = "$1" ] || kept+=("$entry")
    done
    background=("${kept[@]}")
}

# Waits for a command that start began, shows its log (of a build: what the compilers said) and fails as it did.
await() {
    local pid="$1" log="$2" status=0
    wait "$pid" || status=$?
    forget_background "$pid"
    cat "$log"
    return "$status"
}

phase "installing what is missing"
"$root/tools/setup.sh"
"$root/tools/setup.sh" --windows

phase "checking the format"
"$root/tools/check-format.sh"

# The builds beside the Linux build start at once, each with part of the cores and its output in a log of its own.
# The memory build and its tests are the longest chain, so the other two give it the processor when both want it.
phase "starting beside the phases below: the memory, ThreadSanitizer and Windows builds (logs: build-fuzz.log, build-tsan.log, build-windows/build.log)"
start "$memory.log" env MIVO_BUILD_KIND=memory MIVO_BUILD_DIR="$memory" "$root/tools/build.sh" --quiet -j "$side_jobs" \
    Mivo1_VST3 Mivo1Loopback_VST3 mivo-host
memory_host_build=$started
start "$tsan.log" nice -n 10 env MIVO_BUILD_KIND=thread MIVO_BUILD_DIR="$tsan" "$root/tools/build.sh" --quiet \
    -j "$side_jobs" mivo-sanitize-tests
tsan_build=$started
start "$root/build-windows/build.log" nice -n 10 "$root/tools/build-windows.sh" --quiet -j "$side_jobs"
windows_build=$started

phase "building into $build (the first build compiles JUCE and takes a few minutes)"
"$root/tools/build.sh" --quiet

phase "checking the layers"
"$root/tools/check-layers.sh" "$build"

phase "checking that a second build has nothing to do"
if ! "$root/tools/build.sh" | grep -q "no work to do"; then
    echo "test: the build is not incremental: a second build would do work" >&2
    false
fi

# A leak, an invalid access or undefined behaviour ends the program that has it, and so fails its test. Of the host
# tests, those of the processor's paths that a host drives (state, programs and host calls in their orders from its
# threads, parameters, audio), and the editor opened, driven and closed in a window, but not the window tests of
# mivo-host's own script rules; they start as soon as the plug-in and mivo-host are built, while the rest of the
# memory build goes on.
phase "waiting for the plug-in and mivo-host of the memory build in $memory, then starting their host tests and the rest of that build (logs: build-fuzz-host-tests.log, build-fuzz.log)"
await "$memory_host_build" "$memory.log"
memory_tests=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    ctest --test-dir "$memory" --output-on-failure --timeout 600)
# A few at a time: many of them run mivo-host four times at once. After a small change they are the last to end.
memory_host_jobs=$((jobs >= 6 ? 3 : 2))
start "$memory-host-tests.log" "${memory_tests[@]}" -j "$memory_host_jobs" -L host \
    -R "host\.test_(state|plugin_info|host_order|command_line|audio_block|editor_window)\." \
    -E "EditorWindow\.test_(each_await|await_gives|script_errors)_"
memory_host_tests=$started
start "$memory.log" env MIVO_BUILD_KIND=memory MIVO_BUILD_DIR="$memory" "$root/tools/build.sh" --quiet -j "$side_jobs" \
    mivo-memory-tests mivo-fuzzers
memory_build=$started

# The unit tests run in their shards; each test's own entry (label case) is for running it alone.
phase "starting the unit and host tests of $build, with the real DAW's, beside the phases below (log: build-tests.log)"
start "$build-tests.log" ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" -LE case
unit_and_host_tests=$started

# The Windows tests compare with the Linux build's programs.
phase "waiting for the Windows build, then starting its tests under Wine (log: build-windows/test.log)"
await "$windows_build" "$root/build-windows/build.log"
start "$root/build-windows/test.log" "$root/tools/test-windows.sh" --quiet -j "$side_jobs"
windows=$started

# Each sanitizer's tests start as soon as its build is there, beside whatever else still runs.
phase "waiting for the ThreadSanitizer build in $tsan, then starting its tests (log: build-tsan-tests.log)"
await "$tsan_build" "$tsan.log"
start "$tsan-tests.log" ctest --test-dir "$tsan" --output-on-failure -L sanitize -j "$jobs"
tsan_tests=$started

phase "waiting for the rest of the memory build in $memory"
await "$memory_build" "$memory.log"

phase "starting the fuzz targets beside the tests below (log: build-fuzz-run.log)"
start "$memory-run.log" env MIVO_FUZZ_BUILD_DIR="$memory" "$root/tools/run-fuzzers.sh"
fuzzing=$started

phase "running the unit and sanitizer tests under AddressSanitizer and UndefinedBehaviorSanitizer"
"${memory_tests[@]}" -j "$jobs" -L "unit|sanitize" -R "shard|threads|shutdown"

phase "waiting for the unit and host tests of $build"
await "$unit_and_host_tests" "$build-tests.log"

phase "waiting for the host tests under AddressSanitizer and UndefinedBehaviorSanitizer"
await "$memory_host_tests" "$memory-host-tests.log"

phase "waiting for the ThreadSanitizer tests"
await "$tsan_tests" "$tsan-tests.log"

phase "waiting for the fuzz targets"
await "$fuzzing" "$memory-run.log"

phase "waiting for the Windows tests under Wine"
await "$windows" "$root/build-windows/test.log"

phase "all tests passed"
