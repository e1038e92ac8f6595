#!/bin/sh
# Station switch benchmark: our player against mpv on the harness's streams.
#   KES_BENCH_HARNESS=DIR bench/switch/run.sh [BUILD_DIR] [switch.py options]
# DIR is the radio player benchmark harness with its services started (its
# BENCH_STATE_DIR, when set, must be set here too). Builds bench_switch in a
# build folder of its own (default: build-bench beside the sources).
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
[ $# -gt 0 ] && shift
: "${KES_BENCH_HARNESS:?set KES_BENCH_HARNESS to the benchmark harness folder}"
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_switch
# One measurement at a time per harness instance: they share its sink.
state=${BENCH_STATE_DIR:-${TMPDIR:-/tmp}/radio-bench-state}
exec flock "$state/measure.lock" python3 "$src/bench/switch/switch.py" \
  --harness "$KES_BENCH_HARNESS" --bench-switch "$build/bin/bench_switch" "$@"
