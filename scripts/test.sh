#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite on a virtual
# display. CTest starts and stops the local peers (tests/servers) itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KES_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure "$@"
