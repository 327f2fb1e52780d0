#!/usr/bin/env bash
# Builds the fuzz targets with clang and sanitizers in their own build folder and runs each one for a bounded
# time from its seed corpus. Fails on any crash, hang, leak, sanitizer report or broken invariant.
#   MIVO_FUZZ_SECONDS   run time per target (default 20)
#   MIVO_FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MIVO_FUZZ_SECONDS:-20}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIVO_FUZZ=ON > /dev/null
fi

cmake --build "$build" --target mivo-fuzzers

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/fuzz/ubsan.supp}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in state preset-xml favourites; do
    echo "fuzz: $name for ${seconds}s"
    # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
    mkdir -p "$work/$name" "$build/fuzz-artifacts"

    if ! "$build/tests/mivo-fuzz-$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" \
        "$work/$name" "$root/tests/fuzz/corpus/$name" > "$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "fuzz: $name FAILED (inputs kept in $build/fuzz-artifacts)"
        exit 1
    fi

    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units)" "$work/$name.log" | tail -n 1 || true
done

echo "fuzz: all targets ran clean"
