#!/usr/bin/env bash
# Long playback run against the local icecast stream: the title changes every
# 10 s, the spectrum is drawn every 50 ms. Prints the figures every 10 s and a
# summary: resident memory growth after the first minute, open files and
# threads at their lowest and highest. With --switch S the station changes
# every S seconds between the MP3 and the AAC mount.
#   bench/longrun/run.sh [--switch S] [SECONDS] [BUILD_DIR]   (default 600 s, build-bench)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
switch=()
if [ "${1:-}" = --switch ]; then
  switch=(--switch "$2")
  shift 2
fi
seconds=${1:-600}
build=${2:-$src/build-bench}
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_longrun

state=$(mktemp -d)
trap '"$src/tests/servers/servers.sh" stop "$state" || true; rm -rf "$state"' EXIT
"$src/tests/servers/servers.sh" start "$state" >/dev/null
peer() { grep "^$1=" "$state/env" | cut -d= -f2; }
port=$(peer ICECAST_PORT)
password=$(peer ICECAST_ADMIN_PASSWORD)
export PULSE_SERVER=$(peer PULSE_SERVER)

"$src/bench/longrun/titles.sh" "$port" "$password" &
titler=$!
trap 'kill $titler 2>/dev/null || true; "$src/tests/servers/servers.sh" stop "$state" || true; rm -rf "$state"' EXIT

out=$state/figures.txt
addresses=http://127.0.0.1:$port/tone.mp3
[ ${#switch[@]} -eq 0 ] || addresses=$addresses,http://127.0.0.1:$port/tone.aac
"$build/bin/bench_longrun" "${switch[@]}" "$addresses" "$seconds" | tee "$out"
awk 'NR > 1 {
       if ($1 >= 60 && base == "") base = $2
       last = $2; if (fmin == "" || $3 < fmin) fmin = $3; if ($3 > fmax) fmax = $3
       if (tmin == "" || $4 < tmin) tmin = $4; if ($4 > tmax) tmax = $4; titles = $5; switches = $8; t = $1 }
     END { printf "after %d s: rss %d kB, growth since 60 s %d kB; fds %d..%d; threads %d..%d; %d titles read; %d switches\n",
                  t, last, last - base, fmin, fmax, tmin, tmax, titles, switches }' "$out"
