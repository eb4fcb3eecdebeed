#!/usr/bin/env bash
# Fails on a C++ file of the project that differs from .clang-format (tables laid out by hand
# are fenced with "// clang-format off" / "// clang-format on"). With --fix, formats them instead.
# The files are scripts/cpp-files.sh's; clang-format runs once over all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(scripts/cpp-files.sh)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# clang-format names every file that differs in its messages ("FILE:LINE:COL: error: ...").
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "check-format: ${#files[@]} files as .clang-format lays them out"
  exit 0
fi
mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#bad[@]} -eq 0 ]; then
  # not a layout message: clang-format itself failed
  printf '%s\n' "$report" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
printf 'check-format: differs from .clang-format: %s\n' "${bad[@]}" >&2
echo "check-format: ${#bad[@]} of ${#files[@]} files; scripts/check-format.sh --fix formats them" >&2
exit 1
