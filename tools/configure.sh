#!/usr/bin/env bash
# Configures a build folder, once, as one of the project's builds:
#   tools/configure.sh release FOLDER  the plug-in, mivo-host, the tests and the benchmarks (GCC)
#   tools/configure.sh thread FOLDER   the same under ThreadSanitizer, for the sanitizer tests (GCC)
#   tools/configure.sh memory FOLDER   clang with AddressSanitizer and UndefinedBehaviorSanitizer: the fuzz
#                                      targets, and the unit and host tests once more
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kind="$1"
build="$2"

# The builds are the configure presets of CMakePresets.json; the folder may be another than the preset's.
case "$kind" in
    release | thread | memory) ;;
    *)
        echo "configure: no such build: $kind (release, thread or memory)" >&2
        exit 2
        ;;
esac

if [ ! -f "$build/build.ninja" ]; then
    echo "configure: $build ($kind)"
    cmake -S "$root" --preset "$kind" -B "$build" > /dev/null
fi
