#!/usr/bin/env bash
# The program playing a station, measured with the radio player benchmark
# harness beside the best peers in the same run:
#   1. launch to first audio, the window's own start included;
#   2. CPU seconds per 60 s with the window shown (spectrum running) and with
#      it hidden in the notification area (closed 3 s after it appears);
#   3. peak memory with the full catalogue, playing, beside an empty Qt main
#      window started the same way.
#
#   KES_BENCH_HARNESS=DIR bench/app/playback.sh [BUILD_DIR]
#
# DIR is the harness folder (ttfa.sh, cost.sh, services.sh) with its services
# started. The program reads no command line: it starts on a prepared data
# folder whose settings resume the last station at start, a station added to
# the shipped catalogue that plays the harness's MP3 stream. Xvfb and trayer
# give it a display and a notification area. Results go to KES_BENCH_RESULTS
# (default BUILD_DIR/bench-results/app); KES_BENCH_COST_RUNS sets the cost runs.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$src/build-bench}")
harness=${KES_BENCH_HARNESS:?set KES_BENCH_HARNESS to the benchmark harness folder}
results=${KES_BENCH_RESULTS:-$build/bench-results/app}
runs=${KES_BENCH_COST_RUNS:-3}
mkdir -p "$results"

cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target kestrune kescat kes_empty_window kes_close_window kes_seed

url=$("$harness/services.sh" env | sed -n 's/^BENCH_URL_MP3=//p')
[ -n "$url" ] || { echo "the harness's services are not running" >&2; exit 1; }

work=$(mktemp -d)
display=""
cleanup() {
  [ -n "${hider_pid:-}" ] && kill "$hider_pid" 2>/dev/null || true
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "${tray_pid:-}" ] && kill "$tray_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own with a notification area and a session bus, as on a desktop.
for n in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
tray_pid=$!
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog)
bus_address=$(echo "$bus" | sed -n 1p)
bus_pid=$(echo "$bus" | sed -n 2p)
sleep 1

# The data folder: the full catalogue plus the bench station, resumed at start.
data=$work/data
mkdir -p "$data/Kes"
station=基准电台
{
  "$build/bin/kescat" dump "$build/share/kestrune/rd.cds"
  printf '%s\t中国\t新闻\t128kbps\t\\N\t\\N\t\\N\t华语\t%s\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t普通电台\t\\N\t\\N\t\\N\t网络台\n' \
    "$station" "$url"
} > "$work/stations.tsv"
"$build/bin/kescat" build "$work/stations.tsv" "$data/rd.cds"
cp "$build/share/kestrune/rd.dat" "$data/rd.dat"
printf '[info]\nopenplay=1\nstart=0\ncici=0\nshowtext=0\nupdate=0\n' > "$data/option.dat"
printf '[ll]\nlastnumber=%s\n' "$station" > "$data/Kes/ll.dat"
touch "$data/show.txt"

desktop=(env BENCH_URL={url} DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus_address")
kestrune=("${desktop[@]}" KESTRUNE_DATA_DIR="$data" "$build/bin/kestrune")
empty=("${desktop[@]}" "$build/bin/kes_empty_window")

# The start action runs at the window's first show, so the program starts
# shown; a few seconds after each new program window appears it is closed,
# which hides it in the notification area while the station plays on.
hide_to_tray() {
  local seen=" " w pid
  while :; do
    for w in $(DISPLAY=$display xdotool search --onlyvisible --classname kestrune 2>/dev/null); do
      DISPLAY=$display xdotool getwindowgeometry "$w" 2>/dev/null | grep -q ' 720x' || continue
      pid=$(DISPLAY=$display xdotool getwindowpid "$w" 2>/dev/null) || continue
      case $seen in *" $pid "*) continue ;; esac
      seen="$seen$pid "
      sleep 3
      DISPLAY=$display "$build/bin/kes_close_window" "$w" || true
    done
    sleep 0.2
  done
}

cd "$harness"
# The peers' command lines exactly as the harness documents them; those not
# installed are left out.
peer() {
  case $1 in
    mpv) echo mpv --no-video --no-config ;;
    gst-play) echo gst-play-1.0 ;;
    cvlc) echo cvlc --intf dummy ;;
  esac
}
as_user() { [ "$1" = cvlc ] && [ "$(id -u)" = 0 ] && echo "--as-user nobody" || true; }

./ttfa.sh -n ${KES_BENCH_TTFA_RUNS:-5} -s mp3 --label kestrune --json "$results/ttfa.mp3.kestrune.json" -- "${kestrune[@]}"
./cost.sh -d 60 -n "$runs" -s mp3 --label kestrune-shown --json "$results/cost.mp3.kestrune-shown.json" -- "${kestrune[@]}"
hide_to_tray &
hider_pid=$!
./cost.sh -d 60 -n "$runs" -s mp3 --label kestrune-tray --json "$results/cost.mp3.kestrune-tray.json" -- "${kestrune[@]}"
kill "$hider_pid"
hider_pid=""
# The empty window plays nothing, so the harness counts its runs as failed;
# only their peak memory is read.
./cost.sh -d 15 -n "$runs" -s mp3 --label empty-qt-window --json "$results/cost.mp3.empty-qt-window.json" -- "${empty[@]}" || true
for label in mpv gst-play cvlc; do
  set -- $(peer $label)
  command -v "$1" >/dev/null || continue
  ./ttfa.sh -n 5 -s mp3 --label $label $(as_user $label) --json "$results/ttfa.mp3.$label.json" -- "$@"
  ./cost.sh -d 60 -n "$runs" -s mp3 --label $label $(as_user $label) --json "$results/cost.mp3.$label.json" -- "$@"
done
python3 lib/table.py "$results" || true
python3 "$src/bench/app/ratios.py" "$results"
