#!/bin/sh
# Audio engine benchmarks.
#   bench/engine/run.sh [BUILD_DIR]
# 1. The spectrum FFT cost (bench_engine) on a generated tone.
# 2. With KES_BENCH_HARNESS set to the radio player benchmark harness (the
#    folder with ttfa.sh, cost.sh and services.sh, started beforehand):
#    time to first audio, CPU and peak memory of kesplay on the harness's MP3,
#    AAC and HLS streams, and of the best peer of each row in the same run
#    (mpv, gst-play-1.0, cvlc for time to first audio; cvlc for cost).
#    Results go to KES_BENCH_RESULTS (default: BUILD_DIR/bench-results).
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_engine kesplay

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -hide_banner -nostdin -loglevel error -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=10 \
  -ac 2 -c:a libmp3lame -b:a 128k "$work/tone.mp3"
"$build/bin/bench_engine" "$work/tone.mp3" || true

[ -n "$KES_BENCH_HARNESS" ] || exit 0
results=${KES_BENCH_RESULTS:-$build/bench-results}
mkdir -p "$results"
kesplay=$build/bin/kesplay
runs=${KES_BENCH_COST_RUNS:-3}
cd "$KES_BENCH_HARNESS"
# The peers' command lines exactly as the harness documents them; those not
# installed are left out.
peer() { # label stream
  case $1 in
    mpv) echo mpv --no-video --no-config ;;
    gst-play) echo gst-play-1.0 ;;
    cvlc) echo cvlc --intf dummy ;;
    ffplay) echo ffplay -nodisp -autoexit -loglevel quiet ;;
  esac
}
for s in mp3 aac hls; do
  ./ttfa.sh -n 5 -s $s --label kesplay --json "$results/ttfa.$s.kesplay.json" -- "$kesplay"
  ./cost.sh -d 60 -n "$runs" -s $s --label kesplay --json "$results/cost.$s.kesplay.json" -- "$kesplay"
  for label in mpv gst-play cvlc ffplay; do
    set -- $(peer $label)
    command -v "$1" >/dev/null || continue
    as=""; [ $label = cvlc ] && [ "$(id -u)" = 0 ] && as="--as-user nobody"
    ./ttfa.sh -n 5 -s $s --label $label $as --json "$results/ttfa.$s.$label.json" -- "$@"
    ./cost.sh -d 60 -n "$runs" -s $s --label $label $as --json "$results/cost.$s.$label.json" -- "$@"
  done
done
python3 lib/table.py "$results" || true
