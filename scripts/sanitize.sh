#!/usr/bin/env bash
# The test suite under the sanitizers, each build in a folder of its own:
#   asan — every test built with AddressSanitizer + UndefinedBehaviorSanitizer
#          (leaks included) and run against the local peers;
#   tsan — the engine and player tests built with ThreadSanitizer.
# Any report fails the run (suppressions: scripts/sanitizers/, system
# libraries only, each with its reason).
#   scripts/sanitize.sh [asan|tsan]...    (default: both)
#   KES_ASAN_BUILD_DIR, KES_TSAN_BUILD_DIR  build folders (build-asan, build-tsan)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
supp=$top/scripts/sanitizers
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)
jobs=$(nproc)

configure() { # DIR SANITIZERS
  # -O1: reports keep readable stacks, and the build takes far less time than
  # -O2; -g1: line tables are all a report's stack needs.
  cmake -S "$top" -B "$1" -DKES_SANITIZE="$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
}

# The display the GUI tests use, as scripts/test.sh runs the suite.
run_ctest() { # DIR ctest-args...
  local dir=$1; shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure "$@")
}

asan() {
  local dir=${KES_ASAN_BUILD_DIR:-$top/build-asan}
  configure "$dir" address,undefined
  cmake --build "$dir" -j"$jobs"
  export ASAN_OPTIONS="detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Left out: the private-checkout test copies the source tree and builds
  # nothing (no sanitized code of its own); the long run checks resident
  # memory, which ASan's quarantine of freed blocks makes grow by design.
  run_ctest "$dir" -E '^(peers\.private_checkout|test_long_run)$'
}

tsan() {
  local dir=${KES_TSAN_BUILD_DIR:-$top/build-tsan}
  configure "$dir" thread
  cmake --build "$dir" -j"$jobs" --target test_engine test_engine_units test_playback_Player
  # die_after_fork=0: the tests start curl and ffprobe (fork, then exec at
  # once) while engine threads run, which is safe.
  export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  run_ctest "$dir" -R '^(test_engine|test_engine_units|test_playback_Player)$'
}

status=0
for kind in "${kinds[@]}"; do
  case $kind in
    asan|tsan)
      echo "== sanitizer run: $kind"
      start=$SECONDS
      # In a subshell: its environment stays its own, and a failure still lets
      # the next kind run.
      ("$kind") || { status=1; echo "== $kind failed" >&2; }
      echo "== $kind: $((SECONDS - start)) s" ;;
    *) echo "usage: $0 [asan|tsan]..." >&2; exit 2 ;;
  esac
done
exit $status
