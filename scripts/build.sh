#!/usr/bin/env bash
# Configures and builds into build/ (or $LQ_BUILD_DIR). Extra arguments go to cmake.
# LQ_TARGET names the targets to build (default all of them), LQ_JOBS how many jobs at once.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${LQ_BUILD_DIR:-build}"
JOBS="${LQ_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
targets=()
for target in ${LQ_TARGET:-}; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
