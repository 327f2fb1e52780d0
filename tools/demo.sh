#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and its host, and renders a held chord through the real plug-in.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_BUILD_DIR:-$root/build}"

"$root/tools/setup.sh"
"$root/tools/build.sh" Mivo1_VST3 mivo-host

out="$build/demo/mivo1-demo.wav"
mkdir -p "$(dirname "$out")"

echo "demo: rendering a held chord through the plug-in"
# A C major chord held for eight bars of 4/4 at 110 bpm on the factory preset "Lantern",
# with the host's transport playing.
"$build/mivo-host_artefacts/Release/mivo-host" render "$build/Mivo1_artefacts/Release/VST3/Mivo1.vst3" \
    --out "$out" --rate 48000 --block 512 --tempo 110 --program 8 --length 34 \
    --note 48:96:0:32 --note 55:90:0:32 --note 60:100:0:32 --note 64:92:0:32 > /dev/null

echo "Demo rendered to $out"
