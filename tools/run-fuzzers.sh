#!/usr/bin/env bash
# Builds the fuzz targets in the memory build (clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# build-fuzz/) and runs them side by side for a bounded time, each from the inputs kept by earlier runs and its
# seed corpus in tests/fuzz/corpus. Fails on any crash, hang, leak, sanitizer report or broken invariant; the input
# that failed is kept in the build folder's fuzz-artifacts/, the inputs that reached new code in fuzz-corpus/.
#   MIVO_FUZZ_SECONDS   run time of each target (default 60)
#   MIVO_FUZZ_WORKERS   fuzzing processes per target (default 1)
#   MIVO_FUZZ_TARGETS   the targets to run (default all: state preset-xml favourites settings update-manifest)
#   MIVO_FUZZ_BUILD_DIR build folder (default build-fuzz)
# The build takes CMAKE_BUILD_PARALLEL_LEVEL as its number of compile jobs.
#
# The default is the test command's run: long enough to replay what is kept and look a little further. Before a
# release, run far longer, for example
#   MIVO_FUZZ_SECONDS=1800 MIVO_FUZZ_WORKERS=2 bash tools/run-fuzzers.sh
# (all targets at once: keep five times the workers within the cores) and look for a million executions or more
# per target in the summary lines.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MIVO_FUZZ_SECONDS:-60}"
workers="${MIVO_FUZZ_WORKERS:-1}"
read -r -a targets <<< "${MIVO_FUZZ_TARGETS:-state preset-xml favourites settings update-manifest}"

"$root/tools/configure.sh" memory "$build"
cmake --build "$build" --target mivo-fuzzers -- --quiet

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Scratch files, libFuzzer's own and the targets' home folders, in memory where the system offers that: the
# favourites and settings targets write a file for every input, and JUCE syncs each one to the disk.
work=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$build/fuzz-artifacts"

# One target: new inputs go to the kept corpus in the build folder; the seeds in the repository stay as they are.
fuzz() {
    local name="$1" mode=()
    [ "$workers" -gt 1 ] && mode=(-fork="$workers")
    mkdir -p "$build/fuzz-corpus/$name"
    "$build/tests/mivo-fuzz-$name" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$build/fuzz-corpus/$name" "$root/tests/fuzz/corpus/$name" \
        > "$work/$name.log" 2>&1
}

echo "fuzz: ${targets[*]}, side by side for ${seconds}s with $workers process(es) each"
declare -A runs
for name in "${targets[@]}"; do
    fuzz "$name" &
    runs[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
    if ! wait "${runs[$name]}"; then
        tail -n 60 "$work/$name.log"
        echo "fuzz: $name FAILED (the input is kept in $build/fuzz-artifacts)"
        failed=1
        continue
    fi

    # Each status line of the run starts with the number of inputs executed so far.
    executions=$(grep -E '^#[0-9]+' "$work/$name.log" | tail -n 1 | sed -E 's/^#([0-9]+).*/\1/')
    echo "fuzz: $name ran clean: ${executions:-0} executions"
done

[ "$failed" -eq 0 ] && echo "fuzz: all targets ran clean"
exit "$failed"
