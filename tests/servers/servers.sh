#!/usr/bin/env bash
# Starts and stops the local peers the tests talk to, all on 127.0.0.1:
#   servers.sh start STATE_DIR   — start every peer, write STATE_DIR/env (KEY=VALUE lines)
#   servers.sh stop STATE_DIR    — stop exactly the processes started by `start`
# Each peer is one start_* function below; its pid goes to STATE_DIR/pids/.
# A peer that does not come up fails `start` at once, naming the peer and showing
# the end of its log; the peers already started are then stopped again.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fixtures=$(cd "$here/../fixtures" && pwd)
cmd=${1:?start|stop}
state=${2:?state directory}
PY=/usr/bin/python3   # Debian's python modules (pyftpdlib, aiosmtpd, dbusmock) import only here

free_port() {
  $PY -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

record() { # name pid
  echo "$2" > "$state/pids/$1.pid"
}

put() { # KEY VALUE
  echo "$1=$2" >> "$state/env"
}

at_stop() { # WORD... — a command `stop` runs once the peers have ended
  { printf '%q ' "$@"; echo; } >> "$state/stop-hooks"
}

peer_failed() { # NAME REASON LOG...
  local name=$1 reason=$2 log; shift 2
  echo "peer $name did not start: $reason" >&2
  for log in "$@"; do
    [ -s "$log" ] || continue
    echo "--- last lines of $log:" >&2
    tail -n 15 "$log" >&2
  done
  return 1
}

wait_for() { # NAME LOG... -- CHECK...: runs CHECK until it succeeds (10 s at most)
  local name=$1 logs=() pid; shift
  while [ "$1" != -- ]; do logs+=("$1"); shift; done
  shift
  pid=$(cat "$state/pids/$name.pid")
  for _ in $(seq 1 100); do
    "$@" && return 0
    # A peer that has exited will not come up: say so now, not after the wait.
    kill -0 "$pid" 2>/dev/null || { peer_failed "$name" "it exited" "${logs[@]}"; return 1; }
    sleep 0.1
  done
  peer_failed "$name" "not ready after 10 s ($*)" "${logs[@]}"
}

port_open() { # port
  (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null
}

wait_port() { # NAME PORT LOG...
  local name=$1 port=$2; shift 2
  wait_for "$name" "$@" -- port_open "$port"
}

start_http() {
  # Static files: the fixtures' www folder, copied so tests may add files.
  rm -rf "$state/www" && cp -r "$fixtures/www" "$state/www"
  local port; port=$(free_port)
  setsid $PY -m http.server "$port" --bind 127.0.0.1 --directory "$state/www" \
    >"$state/logs/http.log" 2>&1 &
  record http $!
  wait_port http "$port" "$state/logs/http.log"
  put HTTP_PORT "$port"
  put HTTP_ROOT "$state/www"
}

start_all() {
  stop_all || true
  mkdir -p "$state/pids" "$state/logs"
  : > "$state/env"
  start_http
  for extra in "$here"/peers.d/*.sh; do
    [ -e "$extra" ] || continue
    # shellcheck source=/dev/null
    . "$extra"
  done
}

group_alive() { # PID — the process, or any of its process group, still runs
  ps -e -o pid=,pgid=,stat= | awk -v p="$1" '($1 == p || $2 == p) && $3 !~ /^Z/ { found = 1 } END { exit !found }'
}

stop_all() {
  [ -d "$state/pids" ] || return 0
  local f pid pids=()
  for f in "$state"/pids/*.pid; do
    [ -e "$f" ] || continue
    pid=$(cat "$f")
    kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    pids+=("$pid")
    rm -f "$f"
  done
  # The stop hooks remove folders the peers write to: wait for the peers to end
  # first (5 s each at most, then they are killed).
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 50); do
      group_alive "$pid" || continue 2
      sleep 0.1
    done
    kill -KILL -- -"$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  done
  [ -f "$state/stop-hooks" ] && bash "$state/stop-hooks" || true
  rm -f "$state/stop-hooks"
}

case "$cmd" in
  start)
    trap '[ $? = 0 ] || stop_all' EXIT
    start_all ;;
  stop) stop_all ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
