#!/usr/bin/env bash
# Installs what is needed, builds, and starts the player.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${KES_BUILD_DIR:-$top/build}/bin/kestrune" "$@"
