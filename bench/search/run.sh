#!/bin/sh
# Builds and runs the search benchmark in a build folder of its own (default:
# build-bench beside the sources). Usage: bench/search/run.sh [BUILD_DIR]
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_search
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/bench_search"
