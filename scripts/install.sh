#!/usr/bin/env bash
# Installs the dependencies, builds the release plug-ins and installs them
# where Linux hosts look for them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Prismora_All

artefacts=build/Prismora_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Prismora.vst3"
cp -r "$artefacts/VST3/Prismora.vst3" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Prismora.vst3"

mkdir -p "$HOME/.vst"
cp "$artefacts/VST/Prismora.so" "$HOME/.vst/Prismora.so"
echo "Installed: $HOME/.vst/Prismora.so"
