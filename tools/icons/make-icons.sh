#!/usr/bin/env bash
# Makes the program's PNG icons for the hicolor theme from its SVG, the same bytes on every
# run (rsvg-convert writes no time or other varying chunk). Run it after changing the SVG and
# commit what it writes:
#   tools/icons/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v rsvg-convert >/dev/null || { echo "make-icons: rsvg-convert missing (apt-get install librsvg2-bin)"; exit 1; }
icons=resources/desktop/icons
id=io.github.lqplan.lqplan
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png "$icons/$id.svg" -o "$icons/${size}x${size}/$id.png"
done
echo "make-icons: $(ls "$icons"/*x*/"$id.png" | wc -l) sizes in $icons"
