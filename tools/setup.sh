#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Mivo1 (with --windows also what the Windows
# cross-build and its tests need). Quick when all is present.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-jetbrains-mono
    nodejs npm
    python3 python3-numpy python3-pil
    openssl ca-certificates iproute2
    xvfb matchbox-window-manager xdotool x11-utils
    ardour
)

# The Windows cross-build and its tests under Wine (tools/setup.sh --windows).
windows_packages=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    libz-mingw-w64-dev dpkg-dev
    wine64 xvfb matchbox-window-manager xdotool
)
if [ "${1:-}" = "--windows" ]; then
    packages+=("${windows_packages[@]}")
fi

# One query for all: on a busy machine each dpkg-query takes a good part of a second.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2> /dev/null |
    awk '/ install ok installed$/ { printf "%s ", $1 }' || true) "
missing=()
for package in "${packages[@]}"; do
    if [[ "$installed" != *" $package "* ]]; then
        # A tool already on the PATH from elsewhere (for example Node.js) needs no package.
        case "$package" in
            nodejs) command -v node > /dev/null && continue ;;
            npm) command -v npm > /dev/null && continue ;;
        esac
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi

# Node packages pinned by the lock file (icons embedded at build time).
if [ -f "$root/package-lock.json" ] && [ ! "$root/node_modules/.package-lock.json" -nt "$root/package-lock.json" ]; then
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error > /dev/null)
fi
