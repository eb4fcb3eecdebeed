#!/usr/bin/env bash
# The test programs of the core that run threads, for the thread-sanitizer stage of
# scripts/test.sh: "targets" prints them for the build, "regex" for ctest -R.
#
# Left out: the core tests that start no thread of the program's own; web_test and the X11 tests
# (libcurl, libX11 and the test's Python and X servers are not built for the thread sanitizer,
# so their own locking is invisible to it); threestar_core_test and formula_test, whose property
# and robustness cases run their thousands of inputs on one thread and take minutes under the
# thread sanitizer (threestar_core_test beyond its 5-minute limit); and every Qt-linked test (Qt and GLib are not built
# for it either, and would need suppressions by library that hide the program's own races too).
set -euo pipefail
tests=(job_runner_test plan_orchestration_test settings_stress_test groupsend_core_test app_state_test
       draw_sort_test settings_database_test)
case "${1:-}" in
  targets) echo "${tests[*]}" ;;
  regex) (IFS='|'; echo "^(${tests[*]})\$") ;;
  *) echo "usage: $0 targets|regex" >&2; exit 2 ;;
esac
