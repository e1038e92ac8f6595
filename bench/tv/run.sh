#!/bin/sh
# TV benchmark: start to first video frame and first audio, and CPU per 60 s
# of a 720p HLS stream in the TV player, against mpv (--vo=gpu) on the same
# stream and display (its EGL context: the one that works on a bare X server),
# ratios in one run.
#   bench/tv/run.sh [BUILD_DIR] [tv.py options]
# Needs a display (DISPLAY) and a sound server (PulseAudio or PipeWire).
# Builds bench_tv in BUILD_DIR (default: build-bench beside the sources),
# makes the stream with ffmpeg and serves it on 127.0.0.1.
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
[ $# -gt 0 ] && shift
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_tv
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT INT TERM
ffmpeg -hide_banner -nostdin -loglevel error -y \
  -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=90" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=90" \
  -c:v libx264 -preset veryfast -g 60 -b:v 2500k -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 \
  -f hls -hls_time 4 -hls_list_size 0 -hls_playlist_type vod \
  -hls_segment_filename "$work/s%d.ts" "$work/tv720.m3u8"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" >/dev/null 2>&1 &
server=$!
sleep 1
python3 "$src/bench/tv/tv.py" --bench-tv "$build/bin/bench_tv" \
  --url "http://127.0.0.1:$port/tv720.m3u8" "$@"
