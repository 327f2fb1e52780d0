#!/usr/bin/env bash
# Configures (once) and builds Mivo1 with its host tool and tests into build/. Arguments go to ninja (options and
# targets). MIVO_BUILD_DIR names another folder and MIVO_BUILD_KIND another of the builds of tools/configure.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"

"$root/tools/configure.sh" "${MIVO_BUILD_KIND:-release}" "$build"
cmake --build "$build" -- "$@"
