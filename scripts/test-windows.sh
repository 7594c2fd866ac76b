#!/usr/bin/env bash
# Cross-builds the Windows modules (VST3, VST2 and the AAX stand-in) and their
# tests with MinGW-w64, then runs the tests under Wine on a virtual X display.
# Release only: MinGW debug links are very slow.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows

bash scripts/windows-image-libs.sh "$build/deps" "$build/deps/prefix"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=formats/windows/MinGW-w64.cmake \
      -DPRISMORA_TEST_HOOKS=ON -DPRISMORA_BUILD_WINDOWS_TESTS=ON
cmake --build "$build"

export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# A Wine server started elsewhere keeps its own display: end it first.
wineserver -k 2>/dev/null || true
wineserver -w

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -u
    wineserver -p                 # one server for every test program
    wine wineboot -i >/dev/null 2>&1
    # Wine'"'"'s desktop, held open for the whole run: started by a test
    # program instead, it would keep that test'"'"'s output open (see
    # tests/windows/support/DesktopKeeper.cpp).
    keeper="$1/desktop-keeper.out"
    rm -f "$keeper"
    wine "$1/tests/windows/windows_desktop_keeper.exe" </dev/null >"$keeper" 2>&1 &
    for _ in $(seq 300); do grep -q ready "$keeper" 2>/dev/null && break; sleep 0.1; done
    if ! grep -q ready "$keeper"; then
        echo "Wine'"'"'s desktop could not be held open:" >&2
        cat "$keeper" >&2
        wineserver -k
        exit 1
    fi
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
    status=$?
    wineserver -k
    exit $status' bash "$build"
