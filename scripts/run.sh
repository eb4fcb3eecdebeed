#!/usr/bin/env bash
# Installs what is needed, builds the program (only the program: the tests and benchmarks are
# built by scripts/test.sh) and starts it from build/bin/.
#
#   scripts/run.sh [ARGS...]         the program of the build folder, a portable copy: its settings
#                                    in build/bin/lqycq.ini
#   scripts/run.sh --demo [ARGS...]  a copy of the program in build/demo/, fed by the local
#                                    chart-site simulator (a few days of made-up draws, then a new
#                                    draw every minute); the simulator ends with the program
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi

scripts/setup.sh
LQ_TARGET=lqplan scripts/build.sh
build="${LQ_BUILD_DIR:-build}"
if [ "$demo" -eq 0 ]; then
  exec "$build/bin/lqplan" "$@"
fi

# The demo keeps its own settings database and lqycq.ini beside its own copy of the program.
demo_dir="$build/demo"
mkdir -p "$demo_dir"
# The browser module, the calculator program and the accessibility reader sit beside the program
# (the bet calculator and the advert panes load the module; a send's proof asks the reader);
# the marker keeps the copy's files beside it; F1 finds the user guide beside it.
for file in lqplan lqplan-calculator lqplan-atspi-reader liblqbrowser.so lqplan.portable user-guide.html; do
  if [ -e "$build/bin/$file" ] && { [ ! -e "$demo_dir/$file" ] || [ "$build/bin/$file" -nt "$demo_dir/$file" ]; }; then
    cp -f "$build/bin/$file" "$demo_dir/$file"
  fi
done
site="$(tests/fixtures/chart_site/run_chart_site.sh start --demo --order oldest --exit-with $$ --ini "$demo_dir/lqycq.ini")"
site_pid="${site##*PID=}"
trap 'kill "$site_pid" 2>/dev/null || true' EXIT INT TERM
echo "demo: chart-site simulator on 127.0.0.1:$(echo "$site" | sed 's/^PORT=\([0-9]*\).*/\1/')," \
     "a new draw every minute; settings in $demo_dir/lqycq.ini"
status=0
"$demo_dir/lqplan" "$@" || status=$?
exit "$status"
