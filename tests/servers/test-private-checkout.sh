#!/usr/bin/env bash
# The peers start from a checkout inside a folder only its owner may enter (as
# a root's home, or a `mktemp -d` folder), run by root, so icecast runs as its
# own user: icecast answers with both mounts, and `stop` leaves no process and
# no icecast folder behind. A peer that fails fails `start` at once, naming it
# and showing its log, and the peers already started are stopped again.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "runs as root only: skipped"; exit 77; }

here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)              # mode 0700
tmp=$(mktemp -d)              # icecast's own folder goes here
servers="$top/checkout/tests/servers/servers.sh"
state="$top/checkout/build/test-peers"
trap '"$servers" stop "$state" >/dev/null 2>&1 || true; rm -rf "$top" "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -p "$top/checkout/tests"
cp -r "$here" "$top/checkout/tests/servers"
cp -r "$here/../fixtures" "$top/checkout/tests/fixtures"

fail() { echo "FAIL: $*" >&2; exit 1; }

no_process_left() { # PID... (zombies waiting to be reaped do not count)
  local pid
  for pid in "$@"; do
    if ps -o stat= -p "$pid" | grep -qv '^Z'; then
      fail "process $pid ($(ps -o args= -p "$pid")) still runs after stop"
    fi
  done
}

no_icecast_folder_left() {
  [ -z "$(ls -A "$tmp")" ] || fail "left in the temp folder: $(ls -A "$tmp")"
}

# Starts, serves both mounts as the icecast2 user, stops cleanly.
TMPDIR="$tmp" "$servers" start "$state" || fail "start failed"
port=$(grep '^ICECAST_PORT=' "$state/env" | cut -d= -f2)
status=$(curl -fsS "http://127.0.0.1:$port/status-json.xsl") || fail "icecast does not answer"
for mount in tone.mp3 tone.aac; do
  case "$status" in *"/$mount\""*) ;; *) fail "mount /$mount missing: $status" ;; esac
done
user=$(ps -o user= -p "$(cat "$state/pids/icecast.pid")")
[ "$user" = icecast2 ] || fail "icecast runs as '$user', not icecast2"
pids=$(cat "$state"/pids/*.pid)
"$servers" stop "$state" || fail "stop failed"
# shellcheck disable=SC2086
no_process_left $pids
no_icecast_folder_left
[ -s "$state/logs/icecast/error.log" ] || fail "icecast's own log was not kept at stop"

# An icecast that cannot open its log.
mkdir "$top/bin"
printf '#!/bin/sh\necho "FATAL: could not open error logging: Permission denied"\nexit 1\n' > "$top/bin/icecast2"
chmod 755 "$top/bin/icecast2"
if out=$(PATH="$top/bin:$PATH" TMPDIR="$tmp" "$servers" start "$state" 2>&1); then
  fail "start succeeded with a failing icecast"
fi
case "$out" in
  *"peer icecast did not start"*"FATAL: could not open error logging"*) ;;
  *) fail "start did not name icecast and show its log: $out" ;;
esac
left=$(pgrep -a -f "$top" || true)
[ -z "$left" ] || fail "peers left running after the failed start: $left"
no_icecast_folder_left
echo "ok"
