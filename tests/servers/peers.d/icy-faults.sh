# A small ICY station that misbehaves on purpose (GBK titles, drops and comes
# back, gone for good, wrong content type) and a socket that accepts and never answers.
start_icy_faults() {
  local port silent
  port=$(free_port)
  silent=$(free_port)
  setsid $PY "$fixtures/engine/icy_station.py" "$port" "$silent" "$state/www/engine/long.mp3" \
    >"$state/logs/icy-station.log" 2>&1 &
  record icy_station $!
  wait_port icy_station "$port" "$state/logs/icy-station.log"
  wait_port icy_station "$silent" "$state/logs/icy-station.log"
  put ICY_PORT "$port"
  put SILENT_PORT "$silent"
}
start_icy_faults
