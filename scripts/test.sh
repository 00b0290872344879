#!/usr/bin/env bash
# Installs what is missing, checks every include against the layer table and the engine's hosts
# for bodies that do nothing without their reason, builds the debug preset (ASan + UBSan) and
# runs every test through ctest. The libFuzzer targets (clang) run first, each over its seed corpus for a bounded number
# of inputs; then every suite with tests that start threads (streaming, thread messages, the
# game thread, the transport) under ThreadSanitizer; the unit and integration tests run last.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-includes.sh
scripts/check-host-bodies.sh
jobs="$(nproc)"

# A clean run (CI) needs no build tree after its stage has passed: with QDV_PRUNE_BUILDS=1 each
# stage's tree is removed once its tests pass, so the disk holds one sanitizer tree at a time.
prune() {
    [ "${QDV_PRUNE_BUILDS:-0}" = 1 ] && rm -rf "build/$1"
    return 0
}

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
prune fuzz

cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target threaded_tests
ctest --preset tsan
prune tsan

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug
prune debug

# The release build holds the benchmarks and is what scripts/run.sh plays: it must build too.
cmake --preset release
cmake --build --preset release -j "$jobs"
