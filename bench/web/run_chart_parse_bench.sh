#!/usr/bin/env bash
# Runs chart_parse_bench one case per process, so that no case's heap serves the next (the
# allocator keeps large blocks after a large case, and a case after it then pays no page faults
# for its memory), and checks the targets on the CPU times:
#   100,000 rows in at most 10 times 10,000 rows, for either source.
# Usage: bench/web/run_chart_parse_bench.sh [BENCH_PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/../.."
bench="${1:-build/bin/chart_parse_bench}"
declare -A cpu
printf '%-45s %12s %12s %s\n' case cpu_ms real_ms counters
while read -r name; do
  line=$("$bench" --benchmark_filter="^${name}\$" --benchmark_format=csv 2>/dev/null | tail -1)
  IFS=, read -r _ _ real cpu_ms unit rest <<<"$line"
  [ "$unit" = ms ] || { echo "run_chart_parse_bench: $name: no result ($line)" >&2; exit 1; }
  cpu[$name]=$cpu_ms
  printf '%-45s %12.2f %12.2f %s\n' "$name" "$cpu_ms" "$real" "$(echo "$rest" | tr -s ',')"
done < <("$bench" --benchmark_list_tests)
status=0
for source in ChartPageRows ChartDataRows; do
  ratio=$(awk -v a="${cpu[BM_$source/100000]}" -v b="${cpu[BM_$source/10000]}" 'BEGIN { printf "%.1f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 10 ? "met" : "MISSED") }')
  echo "$source: 100,000 rows take ${ratio}x the time of 10,000 (target at most 10x): $verdict"
  [ "$verdict" = met ] || status=1
done
exit $status
