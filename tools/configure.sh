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

case "$kind" in
    release) options=() ;;
    thread) options=(-DMIVO_SANITIZER=thread) ;;
    memory)
        options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIVO_SANITIZER=address,undefined
            -DMIVO_FUZZ=ON)
        ;;
    *)
        echo "configure: no such build: $kind (release, thread or memory)" >&2
        exit 2
        ;;
esac

if [ ! -f "$build/build.ninja" ]; then
    echo "configure: $build ($kind)"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" > /dev/null
fi
