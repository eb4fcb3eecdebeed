#!/usr/bin/env bash
# Runs chart_parse_bench one case per process, so that no case's heap serves the next (the
# allocator keeps large blocks after a large case, and a case after it then pays no page faults
# for its memory), each three times, and checks the targets on the best CPU times:
#   100,000 rows in at most 10 times 10,000 rows, for either source.
# With LQ_COLD_HEAP=1 every large block is taken fresh (see chart_parse_bench.cpp's main).
# Usage: bench/web/run_chart_parse_bench.sh [BENCH_PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/../.."
bench="${1:-build/bin/chart_parse_bench}"
declare -A cpu
printf '%-45s %12s %12s %s\n' case cpu_ms real_ms counters
while read -r name; do
  # the best of three processes, so that a busy machine's moment does not decide a verdict
  best=""
  for _ in 1 2 3; do
    line=$("$bench" --benchmark_filter="^${name}\$" --benchmark_format=csv 2>/dev/null | tail -1)
    IFS=, read -r _ _ real cpu_ms unit rest <<<"$line"
    [ "$unit" = ms ] || { echo "run_chart_parse_bench: $name: no result ($line)" >&2; exit 1; }
    if [ -z "$best" ] || awk -v a="$cpu_ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$cpu_ms best_real=$real best_rest=$rest
    fi
  done
  cpu[$name]=$best
  printf '%-45s %12.2f %12.2f %s\n' "$name" "$best" "$best_real" "$(echo "$best_rest" | tr -s ',')"
done < <("$bench" --benchmark_list_tests)
status=0
for source in ChartPageRows ChartDataRows; do
  ratio=$(awk -v a="${cpu[BM_$source/100000]}" -v b="${cpu[BM_$source/10000]}" 'BEGIN { printf "%.1f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 10 ? "met" : "MISSED") }')
  echo "$source: 100,000 rows take ${ratio}x the time of 10,000 (target at most 10x): $verdict"
  [ "$verdict" = met ] || status=1
done
exit $status
