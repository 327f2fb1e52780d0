#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in (Mivo1.vst3, bundle layout Contents/x86_64-win/), mivo-host.exe and the
# test programs the tests under Wine run into build-windows/ with Debian's MinGW-w64 compilers and Debian's JUCE.
# libpng and libjpeg, which Debian ships for MinGW only as sources, are built from Debian's own source packages
# inside the build folder; the system's package sources are left as they are. Arguments go to ninja (for example
# -j3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${MIVO_WINDOWS_BUILD_DIR:-$root/build-windows}"
deps="$build/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
juce_dir=$(dirname "$(dpkg -L juce-modules-source 2> /dev/null | grep -m1 '/JUCEConfig.cmake$' || echo /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake)")

"$root/tools/setup.sh" --windows

# apt-get with a private list of Debian's main archive sources, kept in the build folder.
private_apt() {
    local apt="$deps/apt"
    "$@" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources" -o Dir::State::Lists="$apt/lists" \
        -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root
}

fetch_sources() {
    local apt="$deps/apt"
    [ -d "$apt/lists" ] && ls "$apt/lists"/*Sources > /dev/null 2>&1 && return
    mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
    cat > "$apt/sources/debian-sources.sources" << 'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    echo "build-windows: reading the list of Debian's source packages"
    private_apt apt-get update -qq
}

# Unpacks a source package (with Debian's patches) into deps/src; prints its folder.
unpack_source() {
    local package="$1" version folder
    version=$(private_apt apt-cache showsrc "$package" | awk '/^Version:/ { print $2; exit }')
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

# Configures and builds one library of the target with CMake; the rest of its arguments are its options.
build_library() {
    local name="$1" source="$2" target="$3"
    shift 3
    [ -f "$prefix/.$name-built" ] && return
    echo "build-windows: building $name for Windows"
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DMIVO_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev "$@" > /dev/null
    cmake --build "$deps/build/$name" --target "$target" > /dev/null
}

fetch_sources

jpeg=$(unpack_source libjpeg-turbo)
build_library jpeg "$jpeg" jpeg-static -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
if [ ! -f "$prefix/.jpeg-built" ]; then
    # Only the library and its headers; the programs of the package are not needed.
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$deps/build/jpeg/libjpeg.a" "$prefix/lib/"
    cp "$deps/build/jpeg/jconfig.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$jpeg/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own after the Windows headers, and needs the "boolean"
    # typedef there too: the config header must not leave it out when the Windows headers already have one.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"
    touch "$prefix/.jpeg-built"
fi

png=$(unpack_source libpng1.6)
build_library png "$png" all -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
if [ ! -f "$prefix/.png-built" ]; then
    cmake --install "$deps/build/png" > /dev/null
    touch "$prefix/.png-built"
fi

if [ ! -f "$build/build.ninja" ]; then
    echo "build-windows: configuring $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DMIVO_WINDOWS_PREFIX="$prefix" -DJUCE_DIR="$juce_dir" -DMIVO_BUILD_TESTS=OFF > /dev/null
fi

cmake --build "$build" --target Mivo1_VST3 mivo-host mivo-phrase-dump mivo-data-files -- "$@"
