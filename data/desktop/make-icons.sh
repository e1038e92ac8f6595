#!/usr/bin/env bash
# Renders kestrune.svg into the PNG sizes of the hicolor icon theme
# (icons/kestrune-<size>.png). The PNGs are kept with their source, so the
# build needs no SVG renderer; run this again after changing the drawing.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/icons"
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$here/kestrune.svg" -o "$here/icons/kestrune-$size.png"
done
