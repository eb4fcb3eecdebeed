#!/usr/bin/env bash
# Memory of the program as a user's copy has it (the portable marker, the calculator program and
# the browser module beside it) with 10,000 draws loaded and no advert server: starts the copy in
# a folder of its own on an X server of its own, its two draw sources served by the local
# chart-site simulator, waits until both sources have been read and the program has gone idle
# (its processor time stops growing), then sums VmRSS over the program and every process it
# started, read from /proc. Then opens 倍投工具 (through the probe the end-to-end tests load into
# the program), waits for the calculator's page and rest, sums again, closes the calculator, and
# sums once more.
#
#   bench/memory/idle_memory.sh [path of lqplan] [limit in MB]
# Prints the figures; exits 1 when the idle total is above the limit (default 150 MB), when the
# program holds the browser engine at rest, when the calculator's process did not load the engine,
# or when the total after the calculator closed is more than 10 MB above the idle one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="$(realpath "${1:-$root/build/bin/lqplan}")"
probe="$(realpath "$(dirname "$program")/../lib/libe2e_probe.so")"
limit_mb="${2:-150}"
draw_count=10000

if [ -z "${LQ_MEMORY_INNER:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" env LQ_MEMORY_INNER=1 "$0" "$program" "$limit_mb"
fi

work="$(mktemp -d /tmp/lqplan_memory_XXXXXX)"
site_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# 10,000 consecutive draws, oldest first.
python3 - "$work/draws.txt" "$draw_count" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    day, seq = 1, 1
    for i in range(count):
        f.write("18%02d%02d%03d %05d\n" % (1 + day // 28, 1 + day % 28, seq, (i * 7919) % 100000))
        seq += 1
        if seq > 120:
            seq, day = 1, day + 1
PY

for file in lqplan lqplan-calculator liblqbrowser.so; do
  cp "$(dirname "$program")/$file" "$work/$file" || { echo "no $file beside $program"; exit 1; }
done
echo "portable copy for a benchmark" >"$work/lqplan.portable"
[ -f "$probe" ] || { echo "no probe at $probe (build e2e_probe)"; exit 1; }
printf '[maker]\nweb_server=\ndownload_server=\n' >"$work/lqycq.ini"
eval "$("$root/tests/fixtures/chart_site/run_chart_site.sh" start --order oldest --draws "$work/draws.txt" --ini "$work/lqycq.ini")"
site_pid=$PID
site_port=$PORT

export QTWEBENGINE_DISABLE_SANDBOX=1
LQ_E2E_REPORT="$work/report" LQ_E2E_BRIEF=1 LD_PRELOAD="$probe" "$work/lqplan" >"$work/lqplan.log" 2>&1 &
program_pid=$!

# Both sources read.
for _ in $(seq 1 600); do
  requests="$(curl -s "http://127.0.0.1:$site_port/_control/requests" || true)"
  if grep -q "5xjbzs" <<<"$requests" && grep -q "getchartdata" <<<"$requests"; then break; fi
  kill -0 "$program_pid" || { echo "lqplan ended early"; cat "$work/lqplan.log"; exit 1; }
  sleep 0.2
done

# The process tree: the program and every descendant, from one pass over /proc.
tree() {
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
    { line = $0; sub(/^.*\) /, "", line); split(line, f, " "); parent[$1] = f[2] }
    END {
      inside[root] = 1
      for (grown = 1; grown;) {
        grown = 0
        for (p in parent) if (!(p in inside) && (parent[p] in inside)) { inside[p] = 1; grown = 1 }
      }
      for (p in inside) print p
    }'
}
# Processor time (user + system ticks) of the whole tree.
cpu_ticks() {
  local pids
  pids=" $(tree "$program_pid" | tr '\n' ' ')"
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v pids="$pids" '
    { line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
      if (index(pids, " " $1 " ")) total += f[12] + f[13] }
    END { print total + 0 }'
}

# Idle: less than 5 ticks of processor time in each of three seconds running (the countdown
# ticks once a second). Give up after 5 minutes.
wait_idle() {
  local quiet=0 last now
  last="$(cpu_ticks)"
  for _ in $(seq 1 300); do
    sleep 1
    now="$(cpu_ticks)"
    if [ $((now - last)) -lt 5 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
    [ $quiet -ge 3 ] && return 0
  done
  return 1
}

# VmRSS summed over the tree, in kB, one line a process on stderr.
tree_rss() {
  local total=0 rss pid
  for pid in $(tree "$program_pid"); do
    rss="$(awk '/^VmRSS:/{print $2}' "/proc/$pid/status" 2>/dev/null || true)"
    [ -n "$rss" ] || continue
    printf "  %-28s %8d kB (%s)\n" "$(cat "/proc/$pid/comm")[$pid]" "$rss" \
      "$(grep -E "^Rss(Anon|File|Shmem):" "/proc/$pid/status" | tr -s " \t" " " | tr "\n" " ")" >&2
    total=$((total + rss))
  done
  echo "$total"
}

wait_idle || { echo "lqplan did not go idle"; exit 1; }
kill -0 "$program_pid" || { echo "lqplan ended"; cat "$work/lqplan.log"; exit 1; }

echo "at rest, no calculator open:"
idle_kb="$(tree_rss)"
if [ -n "${LQ_MEMORY_DETAIL:-}" ]; then
  echo "largest mappings of the program (kB):"
  awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) print rss[n], n}' \
    "/proc/$program_pid/smaps" | sort -rn | head -15
fi
failed=0
if grep -q libQt6WebEngineCore "/proc/$program_pid/maps"; then
  echo "FAIL: the program holds the browser engine at rest"
  failed=1
fi

# 倍投工具: the calculator's own process, its page in, the engine loaded there.
echo "action 倍投工具" >"$work/report.command"
for _ in $(seq 1 600); do
  grep -q "^titled " "$work/report.calculator" 2>/dev/null && break
  sleep 0.2
done
calculator_pid="$(awk '/^pid /{print $2}' "$work/report.calculator" 2>/dev/null || true)"
if [ -z "$calculator_pid" ] || ! grep -q libQt6WebEngineCore "/proc/$calculator_pid/maps" 2>/dev/null; then
  echo "FAIL: the calculator's process did not load the browser engine"
  cat "$work/lqplan.log"
  exit 1
fi
wait_idle || { echo "lqplan did not go idle with the calculator open"; exit 1; }
echo "the calculator open:"
open_kb="$(tree_rss)"

echo "close-window BetCalculatorWindow" >"$work/report.calculator.command"
for _ in $(seq 1 300); do
  [ -e "/proc/$calculator_pid" ] || break
  sleep 0.2
done
wait_idle || { echo "lqplan did not go idle after the calculator closed"; exit 1; }
echo "the calculator closed:"
closed_kb="$(tree_rss)"

mb() { echo $((($1 + 1023) / 1024)); }
idle_mb="$(mb "$idle_kb")"
echo "total at rest: ${idle_mb} MB (limit ${limit_mb} MB), ${draw_count} draws, no advert server;" \
  "the calculator open: $(mb "$open_kb") MB; closed again: $(mb "$closed_kb") MB"
[ "$idle_mb" -le "$limit_mb" ] || failed=1
if [ $((closed_kb - idle_kb)) -gt $((10 * 1024)) ]; then
  echo "FAIL: $(((closed_kb - idle_kb) / 1024)) MB more after the calculator closed than at rest"
  failed=1
fi
exit "$failed"
