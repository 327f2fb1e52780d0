#!/usr/bin/env bash
# Builds the fuzz targets with clang and sanitizers in their own build folder and runs each one for a bounded
# time from its seed corpus, with several fuzzing processes sharing one corpus. Fails on any crash, hang, leak,
# sanitizer report or broken invariant; the input that failed is kept in the build folder's fuzz-artifacts/.
#   MIVO_FUZZ_SECONDS   run time per target (default 360)
#   MIVO_FUZZ_WORKERS   fuzzing processes per target (default 2)
#   MIVO_FUZZ_BUILD_DIR build folder (default build-fuzz)
# The build takes CMAKE_BUILD_PARALLEL_LEVEL as its number of compile jobs.
#
# The default is the test command's run: about three times as long as the faults these targets have found so far
# took to turn up with two workers (two minutes at most). Before a release, run far longer, for example
#   MIVO_FUZZ_SECONDS=1800 MIVO_FUZZ_WORKERS=4 bash tools/run-fuzzers.sh
# and look for a million executions or more per target in the summary lines.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MIVO_FUZZ_SECONDS:-360}"
workers="${MIVO_FUZZ_WORKERS:-2}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIVO_FUZZ=ON > /dev/null
fi

cmake --build "$build" --target mivo-fuzzers

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Scratch corpora, libFuzzer's own files and the targets' home folders, in memory where the system offers that:
# the favourites target writes files for every input, and JUCE syncs each one to the disk.
work=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

for name in state preset-xml favourites; do
    echo "fuzz: $name for ${seconds}s with $workers workers"
    # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
    mkdir -p "$work/$name" "$build/fuzz-artifacts"
    started=$SECONDS

    if ! "$build/tests/mivo-fuzz-$name" -fork="$workers" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$work/$name" "$root/tests/fuzz/corpus/$name" \
        > "$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "fuzz: $name FAILED (inputs kept in $build/fuzz-artifacts)"
        exit 1
    fi

    # Each status line of the run starts with the number of inputs executed so far.
    executions=$(grep -E '^#[0-9]+: ' "$work/$name.log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/')
    echo "fuzz: $name ran clean: ${executions:-0} executions in $((SECONDS - started))s"
done

echo "fuzz: all targets ran clean"
