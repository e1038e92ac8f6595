#!/usr/bin/env bash
# Starts and stops the local peers the tests talk to, all on 127.0.0.1:
#   servers.sh start STATE_DIR   — start every peer, write STATE_DIR/env (KEY=VALUE lines)
#   servers.sh stop STATE_DIR    — stop exactly the processes started by `start`
# Each peer is one start_* function below; its pid goes to STATE_DIR/pids/.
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

wait_port() { # port
  for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "peer on port $1 did not start" >&2
  return 1
}

start_http() {
  # Static files: the fixtures' www folder, copied so tests may add files.
  rm -rf "$state/www" && cp -r "$fixtures/www" "$state/www"
  local port; port=$(free_port)
  setsid $PY -m http.server "$port" --bind 127.0.0.1 --directory "$state/www" \
    >"$state/logs/http.log" 2>&1 &
  record http $!
  wait_port "$port"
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

stop_all() {
  [ -d "$state/pids" ] || return 0
  for f in "$state"/pids/*.pid; do
    [ -e "$f" ] || continue
    local pid; pid=$(cat "$f")
    kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    rm -f "$f"
  done
  [ -f "$state/stop-hooks" ] && bash "$state/stop-hooks" || true
  rm -f "$state/stop-hooks"
}

case "$cmd" in
  start) start_all ;;
  stop) stop_all ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
