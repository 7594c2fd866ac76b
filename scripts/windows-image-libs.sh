#!/usr/bin/env bash
# Builds static Windows libpng and libjpeg from Debian's own source packages
# (Debian ships no Windows build of either, and its JUCE uses the system ones).
# Usage: windows-image-libs.sh <work folder> <install prefix>
# Everything, the apt source lists included, stays inside the work folder.
set -euo pipefail

work=$(realpath -m "$1")
prefix=$(realpath -m "$2")
toolchain="$(cd "$(dirname "$0")/.." && pwd)/formats/windows/MinGW-w64.cmake"

if [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
    exit 0
fi

apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/src"

# Source entries for the mirrors this machine already uses.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/parts/main.list"
fi

apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root" -qq)
apt-get "${apt_opts[@]}" update
# Newest first; a mirror may lack one version's files, so fall back to the next.
fetch_source() {
    local version
    for version in $(apt-cache "${apt_opts[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        if (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "$1=$version" >/dev/null 2>&1); then
            (cd "$work/src" && dpkg-source -x "$1_${version#*:}.dsc" "$1-src" >/dev/null 2>&1)
            # (apt has already checked the files against the signed index)
            return 0
        fi
    done
    echo "no source of $1 could be fetched" >&2
    return 1
}
rm -rf "$work/src"/*
fetch_source libpng1.6
fetch_source libjpeg-turbo

png_src="$work/src/libpng1.6-src"
jpeg_src="$work/src/libjpeg-turbo-src"

# Paths relative to the work folder, so every build folder shares cache hits.
export CCACHE_BASEDIR="$work"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
        -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}")

# Only the two static libraries: the libraries' tools and tests are not needed.
cmake -S "$png_src" -B "$work/build-png" "${common[@]}" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
cmake --build "$work/build-png" --target png_static >/dev/null

cmake -S "$jpeg_src" -B "$work/build-jpeg" "${common[@]}" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null 2>&1
cmake --build "$work/build-jpeg" --target jpeg-static >/dev/null

mkdir -p "$prefix/include" "$prefix/lib"
cp "$png_src/png.h" "$png_src/pngconf.h" "$work/build-png/pnglibconf.h" "$prefix/include/"
# jpegint.h too: the framework reads the library's internals (JPEG_INTERNALS).
cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" \
   "$work/build-jpeg/jconfig.h" "$prefix/include/"
cp "$work/build-png/libpng.a" "$work/build-jpeg/libjpeg.a" "$prefix/lib/"
