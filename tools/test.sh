#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"

"$root/tools/setup.sh"
"$root/tools/build.sh"

ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"
