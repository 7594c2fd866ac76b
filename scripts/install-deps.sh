#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache patch
    # the framework and what it links
    juce-modules-source
    libcurl4-openssl-dev libfreetype-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libpng-dev libjpeg-dev zlib1g-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-ipafont-gothic python3 openssl
    # regenerating the editor's images (editor/images/generate_images.py)
    python3-pil fonts-dejavu-core
    # the Windows cross build and its tests under Wine (dpkg-dev unpacks
    # the image libraries' Debian sources)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 wine dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update
    # No recommends: they would bring third-party VST2 headers onto the include path.
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
