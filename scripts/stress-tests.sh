#!/usr/bin/env bash
# Hunts tests that depend on the machine's speed: runs the whole suite of an existing build
# many times in parallel while a CPU hog keeps the machine busy, and lists what failed.
#
#   scripts/stress-tests.sh [-n RUNS] [-j JOBS] [-H HOGS] [-b BUILD_DIR] [-R REGEX] [-E REGEX]
#
#   -n RUNS   runs of every test (ctest --repeat until-fail:RUNS), default 20
#   -j JOBS   tests run at once, default the number of cores
#   -H HOGS   busy processes beside the tests, default half the cores (0: none)
#   -b DIR    the build to test, default build (build it first: scripts/build.sh)
#   -R / -E   only / not the tests whose names match, as ctest takes them
#
# One case of a GoogleTest program is picked by GTEST_FILTER, which reaches the tests; e.g. the
# update's accept path (the old program must end with status 0 every time) 20 times:
#   GTEST_FILTER='*AcceptedUpdate*' scripts/stress-tests.sh -n 20 -R '^update_e2e_test$'
#
# The hog runs at the lowest priority, is bounded by the run (a time-out besides) and is
# stopped on every way out. Window tests run under xvfb-run when it exists. The log of every
# failing test is kept in DIR/stress-logs/. Exit status: 0 when nothing failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20
jobs=$(nproc)
hogs=$(( $(nproc) / 2 ))
build=build
select=()
while getopts "n:j:H:b:R:E:" opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    H) hogs="$OPTARG" ;;
    b) build="$OPTARG" ;;
    R) select+=(-R "$OPTARG") ;;
    E) select+=(-E "$OPTARG") ;;
    *) sed -n '2,19p' "$0" >&2; exit 2 ;;
  esac
done

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "stress-tests: no build in $build (run scripts/build.sh first)" >&2
  exit 2
fi

# Each hog is a busy shell loop at nice 19, killed after at most four hours whatever happens.
hog_pids=()
stop_hogs() {
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${hog_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  hog_pids=()
}
trap stop_hogs EXIT INT TERM
for _ in $(seq 1 "$hogs"); do
  timeout 4h nice -n 19 bash -c 'while :; do :; done' &
  hog_pids+=($!)
done

echo "stress-tests: ${runs} runs of every test, ${jobs} at once, ${hogs} hogs;" \
     "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
export QTWEBENGINE_DISABLE_SANDBOX=1
runner=()
if command -v xvfb-run >/dev/null; then
  runner=(xvfb-run -a -s "-screen 0 1600x1200x24")
fi

logs="$build/stress-logs"
rm -rf "$logs"
mkdir -p "$logs"
started=$(date +%s)
status=0
"${runner[@]}" ctest --test-dir "$build" --repeat "until-fail:${runs}" -j "$jobs" --timeout 900 \
  --output-on-failure --output-log "$logs/ctest.log" "${select[@]}" >"$logs/summary.txt" 2>&1 || status=$?
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
stop_hogs

tail -n 30 "$logs/summary.txt"
echo "stress-tests: $(( $(date +%s) - started )) s; load at the end: ${load_after}; logs in $logs/"
if [ "$status" -ne 0 ]; then
  echo "stress-tests: FAILED (see $logs/summary.txt)" >&2
fi
exit "$status"
