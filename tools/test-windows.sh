#!/usr/bin/env bash
# Cross-builds the Windows plug-in and mivo-host (tools/build-windows.sh) and tests them under Wine on a virtual
# display against the Linux build in build/ (which tools/test.sh builds first). Arguments go to ninja. The fresh
# Wine prefix is made while the build runs; the tests then run side by side in its one session.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_build="${MIVO_BUILD_DIR:-$root/build}"
windows_build="${MIVO_WINDOWS_BUILD_DIR:-$root/build-windows}"

linux_host="$linux_build/mivo-host_artefacts/Release/mivo-host"
linux_phrase_dump="$linux_build/tests/mivo-phrase-dump"
linux_data_files="$linux_build/tests/mivo-data-files"
for program in "$linux_host" "$linux_phrase_dump" "$linux_data_files"; do
    if [ ! -x "$program" ]; then
        echo "test-windows: the Linux build is missing ($program): run tools/build.sh first" >&2
        exit 1
    fi
done

# Wine and the display before the build, which the prefix is made beside.
"$root/tools/setup.sh" --windows
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=/usr/lib/wine/wineserver
# Wine runs where only loopback exists, as the host tests do: the editor it opens looks for its update on the
# maker's site. The display stays outside; X clients reach it through its socket file. The wineserver commands run
# there too, where a user other than root has the user id the Wine programs see.
offline="$root/tests/host/offline.sh"

work=$(mktemp -d)
xvfb_pid="" wm_pid="" prefix_pid=""
cleanup() {
    # A prefix still being made when the build fails is let finish, so that its programs end with the server.
    [ -n "$prefix_pid" ] && wait "$prefix_pid" 2> /dev/null || true
    WINEPREFIX="$work/prefix" "$offline" "$wineserver" -k 2> /dev/null || true
    # A program that was starting as the server stopped (a service of the session) would wait for it for ever. The
    # search runs without the variable, which would name it too.
    (
        unset WINEPREFIX
        grep -lsxzF "WINEPREFIX=$work/prefix" /proc/[0-9]*/environ | cut -d/ -f3 | xargs -r kill -9 2> /dev/null
    ) || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own with a window manager: Wine needs one for the message windows of JUCE, the editor for its
# window. Not a low number: a plug-in with no display named opens :0, and another test's program that found this
# server there would end when it stops. The host tests take theirs from :100 to :199.
for number in $(seq 200 299); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
    xvfb_pid=$!
    # Another server may take the number first; this one then ends without naming it.
    for _ in $(seq 100); do [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2> /dev/null && break; sleep 0.1; done
    [ -s "$work/display" ] && break
    kill "$xvfb_pid" 2> /dev/null || true
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "test-windows: no free X display from :200 to :299" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
matchbox-window-manager -use_titlebar no > /dev/null 2>&1 &
wm_pid=$!

# A fresh Wine prefix for this run; no Mono or Gecko installers.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix, then starts the session the tests share: a session of its own (services, devices) costs each
# Windows program seconds. The session that made the prefix read its services before the prefix had them (a
# program of it then waits 10 s for a service that never starts), so a new one starts once the first has saved the
# prefix. Its server stays half a minute after the last program: across the gaps between a test's programs, and
# not much longer should the run end without its clean-up.
prepare_prefix() {
    "$offline" "$wine" wineboot --init > /dev/null 2>&1
    "$offline" "$wineserver" -k
    "$offline" "$wineserver" -w
    "$offline" "$wineserver" -p30
    "$offline" "$wine" wineboot > /dev/null 2>&1
}
prepare_prefix &
prefix_pid=$!

"$root/tools/build-windows.sh" "$@"
wait "$prefix_pid"
prefix_pid=""

cd "$root/tests/windows"
MIVO_WINE="$wine" \
    MIVO_WINDOWS_HOST="$windows_build/mivo-host_artefacts/Release/mivo-host.exe" \
    MIVO_WINDOWS_BUNDLE="$windows_build/Mivo1_artefacts/Release/VST3/Mivo1.vst3/Contents/x86_64-win/Mivo1.vst3" \
    MIVO_LINUX_HOST="$linux_host" \
    MIVO_LINUX_BUNDLE="$linux_build/Mivo1_artefacts/Release/VST3/Mivo1.vst3" \
    MIVO_WINDOWS_PHRASE_DUMP="$windows_build/tests/mivo-phrase-dump.exe" \
    MIVO_LINUX_PHRASE_DUMP="$linux_phrase_dump" \
    MIVO_WINDOWS_DATA_FILES="$windows_build/tests/mivo-data-files.exe" \
    MIVO_LINUX_DATA_FILES="$linux_data_files" \
    MIVO_SCREENSHOT_DIR="$windows_build/screenshots" \
    "$offline" /usr/bin/python3 side_by_side.py test_wine
