#!/usr/bin/env bash
# Builds the test configuration and runs every test; GUI tests get a virtual
# X display. A second build runs the tests under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPRISMORA_TEST_HOOKS=ON -DPRISMORA_BUILD_TESTS=ON -DPRISMORA_BUILD_BENCHMARKS=ON
cmake --build build-test

xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-test --output-on-failure -j "$jobs"

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS="-O1 $sanitize" -DCMAKE_CXX_FLAGS="-O1 $sanitize" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
      -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" \
      -DPRISMORA_TEST_HOOKS=ON -DPRISMORA_BUILD_TESTS=ON
cmake --build build-asan

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitize

# The Windows modules, cross-built and tested under Wine.
bash scripts/test-windows.sh
