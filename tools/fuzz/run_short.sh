#!/usr/bin/env bash
# Runs every fuzz target of BUILD (default build-fuzz) over its seed corpus and then for a fixed
# number of new inputs from a fixed seed: a check, in CI, that each starts and finds nothing at
# once. Nothing is written into the corpus; what a run finds (crash-*, leak-*, timeout-*) goes
# into BUILD/. Exits non-zero when any target fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build-fuzz}"
# target  inputs  extra options
targets=(
  "formula_fuzz 20000 -dict=$here/formula.dict -max_len=4096"
  "formula_reference_fuzz 20000 -dict=$here/formula.dict -max_len=512"
  "http_answer_fuzz 5000 -dict=$here/http.dict -max_len=8192"
  "chart_rows_fuzz 5000 -dict=$here/chart.dict -max_len=65536"
  "update_fuzz 5000 -max_len=4096"
  "paste_fuzz 20000 -max_len=65536"
  "settings_fuzz 1000 -max_len=2048"
  "ini_fuzz 3000 -max_len=4096"
)
status=0
for line in "${targets[@]}"; do
  read -r target runs options <<<"$line"
  # ini_fuzz is built only where Qt is found
  if [ ! -x "$build/$target" ]; then
    echo "fuzz $target: not built"
    continue
  fi
  # a copy of the seeds, so the run's own finds stay out of the source tree
  work="$build/corpus-run/$target"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$here/corpus/$target/"* "$work/"
  # shellcheck disable=SC2086
  if "$build/$target" $options -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=4096 \
      -artifact_prefix="$build/$target-" "$work" >"$build/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done|^#[0-9]+.*DONE' "$build/$target.log" | tail -n 1)"
  else
    echo "fuzz $target: FAILED (log: $build/$target.log)"
    tail -n 30 "$build/$target.log"
    status=1
  fi
done
exit "$status"
