#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UBSan) in their own build folder and runs each one briefly over its seeds:
# a parser that crashes, leaks, reads out of bounds or breaks its own checks
# fails the run. Longer runs: scripts/fuzz-smoke.sh SECONDS [TARGET...].
#   KES_FUZZ_BUILD_DIR  build folder (default build-fuzz)
# New inputs the runs find go to the build folder's corpus/TARGET, which the
# next run starts from; crashing inputs go to findings/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KES_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-5}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cds component_stream tree_nodes filter ini playlist frame_run playlist_import stream_text zip update_offer news)

cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKES_BUILD_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)"

fixtures=$top/tests/fixtures
seeds_of() { # TARGET — the seed folders and files of one target
  local dir=$top/fuzz/seeds/$1
  [ -z "$(ls -A "$dir" 2>/dev/null)" ] || echo "$dir"
  case $1 in
    cds) ls "$fixtures"/catalogue/*.cds ;;
    component_stream) ls "$fixtures"/tree/*.dat "$fixtures"/tree/*.bin ;;
    ini) ls "$top"/tests/settings/data/*.dat ;;
    frame_run) ls "$fixtures"/www/engine/*.mp3 ;;
  esac
}

# The INI target saves a file per input: on a memory file system the save's
# flush to disk costs nothing.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
failed=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus" "$build/findings"
  # Files given as seeds are copied in: libFuzzer reads folders, not single files.
  while read -r seed; do
    if [ -f "$seed" ]; then cp "$seed" "$corpus/"; fi
  done < <(seeds_of "$t")
  mapfile -t dirs < <(seeds_of "$t" | while read -r s; do [ -d "$s" ] && echo "$s"; done)
  dict=()
  [ -f "$top/fuzz/dict/$t.dict" ] && dict=(-dict="$top/fuzz/dict/$t.dict")
  echo "== fuzz_$t: $seconds s"
  if ! nice -n 19 "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "${dict[@]}" \
        "$corpus" "${dirs[@]}" 2>"$build/fuzz_$t.log"; then
    tail -n 60 "$build/fuzz_$t.log" >&2
    failed+=("$t")
  fi
  grep -E '^stat::number_of_executed_units' "$build/fuzz_$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/findings)" >&2
  exit 1
fi
