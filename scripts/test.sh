#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the whole suite (windows under a
# real X server from xvfb-run), then the core tests again with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON

LQ_BUILD_DIR=build scripts/build.sh -DLQ_WERROR=$WERROR
export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

LQ_BUILD_DIR=build-asan scripts/build.sh -DLQ_WERROR=$WERROR -DLQ_SANITIZE=ON -DLQ_CORE_ONLY=ON \
  -DLQ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -L core --timeout 900
