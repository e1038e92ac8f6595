#!/usr/bin/env bash
# Builds Kestrune into ./build (or $KES_BUILD_DIR); arguments name the targets
# to build (default: everything). A new build folder is configured once, for
# Ninja (KES_BUILD_TYPE, default RelWithDebInfo); after that the build re-runs
# CMake by itself whenever a CMakeLists.txt or another input of it changed. A
# folder configured by hand keeps its generator.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KES_BUILD_DIR:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ] || { [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; }; then
  # Ninja: a build with nothing to do takes a fraction of a second (Make: seconds).
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KES_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
