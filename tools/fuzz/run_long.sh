#!/usr/bin/env bash
# Runs every fuzz target of BUILD (default build-fuzz) for SECONDS each (default 600: ten
# minutes), one after another, each over a working copy of its seed corpus that keeps what it
# finds (BUILD/corpus-long/<target>/, kept between runs), with the target's dictionary.
# Findings go into BUILD/<target>-crash-* (and leak-, timeout-); make each one a test first, then
# fix it. JOBS (default 1) runs that many fuzzing processes per target.
#
#   cmake -S tools/fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz
#   tools/fuzz/run_long.sh build-fuzz 600
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build-fuzz}"
seconds="${2:-600}"
jobs="${JOBS:-1}"
declare -A options=(
  [formula_fuzz]="-dict=$here/formula.dict -max_len=65536"
  [formula_reference_fuzz]="-dict=$here/formula.dict -max_len=4096"
  [http_answer_fuzz]="-dict=$here/http.dict -max_len=65536"
  [chart_rows_fuzz]="-dict=$here/chart.dict -max_len=1048576"
  [update_fuzz]="-max_len=65536"
  [paste_fuzz]="-max_len=262144"
  [settings_fuzz]="-max_len=16384"
  [ini_fuzz]="-max_len=65536"
)
status=0
for target in formula_fuzz formula_reference_fuzz http_answer_fuzz chart_rows_fuzz update_fuzz paste_fuzz \
  settings_fuzz ini_fuzz; do
  work="$build/corpus-long/$target"
  mkdir -p "$work"
  cp -n "$here/corpus/$target/"* "$work/" 2>/dev/null || true
  echo "fuzz $target: $seconds s"
  # shellcheck disable=SC2086
  if ! "$build/$target" ${options[$target]} -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -jobs="$jobs" -workers="$jobs" -artifact_prefix="$build/$target-" "$work" >"$build/$target.long.log" 2>&1; then
    echo "fuzz $target: found something, see $build/$target.long.log and $build/$target-*"
    status=1
  fi
done
exit "$status"
