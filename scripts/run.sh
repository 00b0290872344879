#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
# The sample game: its loose files, or with QDV_SAMPLE_TREE=archive its data archive.
tree="${QDV_SAMPLE_TREE:-loose}"
binary="$PWD/build/release/src/main/qdv"
cd "build/release/sample/$tree"
exec "$binary" "$@"
