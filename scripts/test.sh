#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite on a virtual
# display. CTest starts and stops the local peers (tests/servers) itself.
# After the suite come the hardening runs, each in a build folder of its own:
# a short run of every fuzz target (scripts/fuzz-smoke.sh), then the suite
# under AddressSanitizer + UBSan and the engine and player tests under
# ThreadSanitizer (scripts/sanitize.sh). KES_HARDENING=0 leaves them out
# (they take about twice as long as the suite). Any failure fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KES_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
status=0
(cd "$build" && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure "$@") || status=$?
if [ "${KES_HARDENING:-1}" = 1 ]; then
  "$top/scripts/fuzz-smoke.sh" || status=1
  "$top/scripts/sanitize.sh" || status=1
fi
exit $status
