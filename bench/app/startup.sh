#!/usr/bin/env bash
# Program start to the first shown main window, against an empty Qt main window
# started the same way. Both are timed from launch until a window titled
# "Kestrune" is visible on the display, N runs each, medians compared.
#   bench/app/startup.sh BUILD_DIR [RUNS]
# Needs the build configured with -DKES_BUILD_BENCH=ON, xdotool and a display
# (run under xvfb-run).
set -euo pipefail
build=${1:?build directory}
runs=${2:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
touch "$data/show.txt"
# Start with the window shown: loading the settings keeps show.txt in step with `showtext`.
printf '[info]\nshowtext=0\ncici=0\nupdate=0\n' > "$data/option.dat"

time_to_window() { # command...
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  xdotool search --sync --onlyvisible --name '^Kestrune$' >/dev/null
  end=$(date +%s.%N)
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  echo "$end - $start" | bc -l
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

prog=$(for _ in $(seq "$runs"); do time_to_window env KESTRUNE_DATA_DIR="$data" "$build/bin/kestrune"; done | median)
ref=$(for _ in $(seq "$runs"); do time_to_window "$build/bin/kes_empty_window"; done | median)
printf 'kestrune  %.3f s\nempty Qt  %.3f s\nratio     %.2f (goal <= 1.5)\n' "$prog" "$ref" "$(echo "$prog / $ref" | bc -l)"
