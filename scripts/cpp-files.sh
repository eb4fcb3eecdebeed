#!/usr/bin/env bash
# Prints our C++ files, one a line, relative to the project folder: everything under src/,
# tests/, bench/ and tools/ with a C or C++ ending. scripts/check-format.sh and the build's
# `format` target both take their files from here.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -- src tests bench tools
else
  find src tests bench tools -type f | sort
fi | grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$'
