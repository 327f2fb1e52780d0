#!/usr/bin/env bash
# Configures (once) and builds Mivo1 with its host tool and tests into build/. Arguments go to ninja.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"

"$root/tools/configure.sh" release "$build"
cmake --build "$build" -- "$@"
