#!/usr/bin/env bash
# Makes the README's picture of the editor: the built plug-in in a real window on a private X display, a chord
# held on the factory preset "Lantern" so the pad grid lights up, grabbed from the screen.
#   tools/screenshot-editor.sh [out.png]   (default docs/editor.png)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"
out=$(realpath -m "${1:-$root/docs/editor.png}")

"$root/tools/setup.sh"
"$root/tools/build.sh" Mivo1_VST3 mivo-host

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The display and its window manager come and go with this one command (tests/host/xdisplay.py).
HOME="$home" MIVO_ROOT="$root" MIVO_HOST="$build/mivo-host_artefacts/Release/mivo-host" \
    MIVO_BUNDLE="$build/Mivo1_artefacts/Release/VST3/Mivo1.vst3" OUT="$out" \
    /usr/bin/python3 - <<'PY'
import os, subprocess, sys
sys.path.insert(0, os.path.join(os.environ["MIVO_ROOT"], "tests", "host"))
from xdisplay import x_display

with x_display() as display:
    subprocess.run([os.environ["MIVO_HOST"], "editor", os.environ["MIVO_BUNDLE"], "--program", "8", "--tempo", "110",
                    "--note", "48:96:0:3600s", "--note", "55:90:0:3600s", "--note", "60:100:0:3600s",
                    "--length", "3s", "--screenshot", os.environ["OUT"]],
                   env=dict(os.environ, DISPLAY=display), check=True, stdout=subprocess.DEVNULL)
PY
echo "Editor screenshot written to $out"
