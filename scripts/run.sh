#!/usr/bin/env bash
# Installs what is needed, builds the player, and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" kestrune
exec "${KES_BUILD_DIR:-$top/build}/bin/kestrune" "$@"
