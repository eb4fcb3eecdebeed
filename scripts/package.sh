#!/usr/bin/env bash
# Builds the Debian package in build-deb/ (or $LQ_DEB_BUILD_DIR) and prints its path: the
# program for /usr, without its own update check (the package manager brings the updates),
# stripped, its library dependencies found by dpkg-shlibdeps. Extra arguments go to cmake.
#   scripts/package.sh                  then: sudo apt install ./build-deb/lqplan_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
dir="${LQ_DEB_BUILD_DIR:-build-deb}"
LQ_BUILD_DIR="$dir" LQ_TARGET= scripts/build.sh -DCMAKE_INSTALL_PREFIX=/usr -DLQ_UPDATE_CHECK=OFF \
  -DLQ_BUILD_TESTS=OFF -DLQ_BUILD_BENCH=OFF "$@" >&2
rm -f "$dir"/lqplan_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$PWD/$dir"/lqplan_*.deb
