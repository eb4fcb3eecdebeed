#!/usr/bin/env bash
# Fails on a C++ file of the project that differs from .clang-format (tables laid out by hand
# are fenced with "// clang-format off" / "// clang-format on"). With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/**' 'tests/**' 'bench/**' 'tools/**' |
  grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'check-format: differs from .clang-format: %s\n' "${bad[@]}" >&2
  echo "check-format: ${#bad[@]} of ${#files[@]} files; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
