#!/bin/sh
# Builds and runs the import-by-name benchmark in a build folder of its own
# (default: build-bench beside the sources). Usage: bench/collections/run.sh [BUILD_DIR]
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
cmake -S "$src" -B "$build" -DKES_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_collections
"$build/bin/bench_collections"
