#!/usr/bin/env bash
# Installs what is needed, checks that no #include reaches up a layer (and that the check finds
# the faults it plants in a copy of src/) and that every C++ file is laid out as .clang-format
# says, builds, and runs every test: the whole suite (windows under a real X server from
# xvfb-run), the Debian package as a packager builds it (its files, dependencies and lintian),
# the project taken in by another one with add_subdirectory, the fuzz targets (with clang, a
# short run each), then the whole suite again under the address and undefined-behaviour
# sanitizers and the threaded core tests under the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-layers.py --self-test
scripts/check-layers.py
scripts/check-format.sh

WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
JOBS="${LQ_JOBS:-$(nproc)}"

LQ_TARGET= LQ_BUILD_DIR=build scripts/build.sh -DLQ_WERROR=$WERROR
export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600

# The Debian package, built in build-deb/ without the program's own update check, and checked.
deb=$(LQ_JOBS="$JOBS" scripts/package.sh -DLQ_WERROR=$WERROR)
tests/install/check_deb.sh "$deb"

# A throwaway parent project that takes this one in with add_subdirectory: it configures,
# and a program of the parent's own builds against lqcore.
parent=build-subproject
rm -rf "$parent"
mkdir -p "$parent/src"
cat >"$parent/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(lqparent LANGUAGES C CXX)
add_subdirectory("$PWD" lqplan)
add_executable(parent_uses_core parent_uses_core.cpp)
target_link_libraries(parent_uses_core PRIVATE lqcore)
CMAKE
cat >"$parent/src/parent_uses_core.cpp" <<'CPP'
#include "core/formula/evaluate_formula.h"
int main() { return lq::EvaluateFormula("1+2", false) == "3" ? 0 : 1; }
CPP
cmake -S "$parent/src" -B "$parent/build" -G Ninja -DLQ_CORE_ONLY=ON -DLQ_WERROR=$WERROR >/dev/null
cmake --build "$parent/build" -j "$JOBS" --target parent_uses_core
"$parent/build/parent_uses_core"
echo "subproject: configured and built lqcore as a subdirectory"

# The fuzz targets build from the core's own sources; a short run of each over its seed corpus
# and a fixed number of new inputs checks that it starts and finds nothing at once
# (tools/fuzz/run_long.sh runs them longer).
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  cmake -S tools/fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLQ_WERROR=$WERROR >/dev/null
  cmake --build build-fuzz -j "$JOBS"
  # What a run finds (crash-*, leak-*, timeout-*) is written into build-fuzz/, not the working folder.
  tools/fuzz/run_short.sh build-fuzz
else
  echo "fuzz: skipped, clang++ not found (apt-get install clang to build tools/fuzz)"
fi

# The whole suite again, windows and end-to-end tests included, with the address and
# undefined-behaviour sanitizers; nothing of the program's own is suppressed (tools/sanitizers/
# names the one check turned off for the tests that load Qt WebEngine, and the tests left out,
# and why).
LQ_TARGET= LQ_BUILD_DIR=build-asan scripts/build.sh -DLQ_WERROR=$WERROR -DLQ_SANITIZE=ON -DLQ_CORE_ONLY=OFF \
  -DLQ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
asan="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1"
web_engine="$(grep -v '^#' tools/sanitizers/web_engine_tests)"
left_out="$(grep -v '^#' tools/sanitizers/asan_left_out_tests)"
ASAN_OPTIONS="$asan" xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 1200 -E "$web_engine|$left_out"
# The tests that load Qt WebEngine into their own process: the engine deletes objects of its own
# through a base of another size (new-delete-type-mismatch inside libQt6WebEngineCore, which is
# not built with the sanitizer); that one check is off for them alone, every other stays on.
ASAN_OPTIONS="$asan:new_delete_type_mismatch=0" xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 1200 -R "$web_engine"

# The threaded core (jobs, the orchestration, the group send) with the thread sanitizer.
LQ_TARGET="$(tools/sanitizers/tsan_tests.sh targets)" LQ_BUILD_DIR=build-tsan scripts/build.sh \
  -DLQ_WERROR=$WERROR -DLQ_SANITIZE_THREAD=ON -DLQ_CORE_ONLY=ON -DLQ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$JOBS" --timeout 1200 -R "$(tools/sanitizers/tsan_tests.sh regex)"
