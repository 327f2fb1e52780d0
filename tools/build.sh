#!/usr/bin/env bash
# Configures (once) and builds Mivo1 with its host tool and tests into build/. Arguments go to ninja.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"

if [ ! -f "$build/build.ninja" ]; then
    echo "build: configuring $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi

cmake --build "$build" -- "$@"
