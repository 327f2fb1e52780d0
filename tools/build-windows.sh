#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in (Mivo1.vst3, bundle layout Contents/x86_64-win/), mivo-host.exe and the
# test programs the tests under Wine run into build-windows/ with Debian's MinGW-w64 compilers and Debian's JUCE.
# libpng and libjpeg, which Debian ships for MinGW only as sources, are built from Debian's own source packages; the
# system's package sources are left as they are. Each is built once per source version and kept between runs (and
# between clones) in MIVO_WINDOWS_DEPS_CACHE (default ~/.cache/mivo1/windows-deps), so a run rebuilds one only when
# Debian's version of it changes. Arguments go to ninja (for example -j3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_WINDOWS_BUILD_DIR:-$root/build-windows}"
cache="${MIVO_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mivo1/windows-deps}"
deps="$build/deps"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
juce_dir=$(dirname "$(dpkg -L juce-modules-source 2> /dev/null | grep -m1 '/JUCEConfig.cmake$' || echo /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake)")

"$root/tools/setup.sh" --windows

# apt-get with a private list of Debian's main archive sources, kept in the cache.
private_apt() {
    local apt="$cache/apt"
    "$@" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources" -o Dir::State::Lists="$apt/lists" \
        -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root
}

# Reads which source versions the archive has now; apt fetches only what changed since the last run.
fetch_sources() {
    local apt="$cache/apt"
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
    cat > "$apt/sources/debian-sources.sources" << 'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    private_apt apt-get update -qq
}

source_version() {
    private_apt apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

# Unpacks a source package (with Debian's patches) into deps/src; prints its folder.
unpack_source() {
    local package="$1" version="$2" folder
    folder="$deps/src/$package-$version"
    if [ ! -f "$folder/.unpacked" ]; then
        echo "build-windows: fetching the sources of $package $version" >&2
        rm -rf "$folder"
        mkdir -p "$folder"
        (cd "$folder" && private_apt apt-get source -qq "$package=$version" > /dev/null 2>&1)
        touch "$folder/.unpacked"
    fi
    find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Configures and builds one library of the target with CMake into its prefix; the rest are its options.
build_library() {
    local name="$1" source="$2" target="$3" prefix="$4"
    shift 4
    echo "build-windows: building $name for Windows"
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DMIVO_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev "$@" > /dev/null
    cmake --build "$deps/build/$name" --target "$target" > /dev/null
}

# Only the library and its headers; the programs of the package are not needed.
install_jpeg() {
    local source="$1" prefix="$2"
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$deps/build/jpeg/libjpeg.a" "$prefix/lib/"
    cp "$deps/build/jpeg/jconfig.h" "$source/jpeglib.h" "$source/jmorecfg.h" "$source/jerror.h" "$source/jpegint.h" \
        "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own after the Windows headers, and needs the "boolean"
    # typedef there too: the config header must not leave it out when the Windows headers already have one.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"
}

install_png() {
    cmake --install "$deps/build/png" > /dev/null
}

# Builds a library from its Debian source package into the cache, unless this version is there already; prints
# its prefix. The rest of the arguments are the library's CMake options.
cached_library() {
    local name="$1" package="$2" target="$3" version prefix source
    shift 3
    version=$(source_version "$package")
    prefix="$cache/$package-$version"
    if [ ! -f "$prefix/.built" ]; then
        source=$(unpack_source "$package" "$version")
        rm -rf "$prefix"
        build_library "$name" "$source" "$target" "$prefix" "$@" >&2
        "install_$name" "$source" "$prefix" >&2
        touch "$prefix/.built"
    fi
    echo "$prefix"
}

fetch_sources
jpeg=$(cached_library jpeg libjpeg-turbo jpeg-static -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)
png=$(cached_library png libpng1.6 all -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF)
prefixes="$jpeg;$png"

# A library of another version lives in another prefix, where the configured build would not look.
if [ -f "$build/build.ninja" ] && [ "$(cat "$build/windows-prefixes" 2> /dev/null)" != "$prefixes" ]; then
    rm -f "$build/CMakeCache.txt" "$build/build.ninja"
fi

if [ ! -f "$build/build.ninja" ]; then
    echo "build-windows: configuring $build"
    cmake -S "$root" --preset windows -B "$build" -DMIVO_WINDOWS_PREFIX="$prefixes" -DJUCE_DIR="$juce_dir" > /dev/null
    echo "$prefixes" > "$build/windows-prefixes"
fi

cmake --build "$build" --target Mivo1_VST3 mivo-host mivo-phrase-dump mivo-data-files -- "$@"
