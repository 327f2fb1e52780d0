#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the unit and host tests, the processor
# under ThreadSanitizer and the fuzz targets (each a build of its own, since every library must carry the
# sanitizer).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
jobs=$(nproc)

"$root/tools/setup.sh"
"$root/tools/build.sh"

# A second build right after the first must have nothing to do.
if ! "$root/tools/build.sh" | grep -q "no work to do"; then
    echo "test: the build is not incremental: a second build would do work" >&2
    exit 1
fi

ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs"

tsan="$root/build-tsan"
if [ ! -f "$tsan/build.ninja" ]; then
    cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIVO_SANITIZER=thread > /dev/null
fi
cmake --build "$tsan" --target mivo-sanitize-tests
ctest --test-dir "$tsan" --output-on-failure -L sanitize

# The readers of outside input (state blobs, preset files, favourites) under libFuzzer, for a bounded time.
"$root/tools/run-fuzzers.sh"
