#!/usr/bin/env bash
# Two minutes of playback of the local icecast stream, the title changing
# every 10 s and the spectrum drawn: after the first minute resident memory
# may grow by 5 MB at most, open files and threads not at all, and every
# title change is read.
#   long-run.sh LONG_RUN_PROGRAM PEER_STATE_DIR
set -euo pipefail
program=$1
state=$2
peer() { grep "^$1=" "$state/env" | cut -d= -f2-; }
port=$(peer ICECAST_PORT)
password=$(peer ICECAST_ADMIN_PASSWORD)
"$(dirname "$0")/../../bench/longrun/titles.sh" "$port" "$password" &
titler=$!
figures=$(mktemp)
trap 'kill $titler 2>/dev/null || true; rm -f "$figures"' EXIT
"$program" --check "http://127.0.0.1:$port/tone.mp3" 120 | tee "$figures"
titles=$(tail -1 "$figures" | awk '{print $5}')
if [ "$titles" -lt 10 ]; then
  echo "only $titles of the title changes were read" >&2
  exit 1
fi
