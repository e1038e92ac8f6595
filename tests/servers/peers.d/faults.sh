# Stations that fail the way networks fail (a stall mid-stream, headers then
# silence, a huge HTML page, playlists naming themselves, binary META blocks)
# and a station on a port of its own that restarts once mid-stream.
start_faults() {
  local port restart
  port=$(free_port)
  restart=$(free_port)
  setsid $PY "$fixtures/faults/fault_station.py" "$port" "$restart" "$state/www/engine/long.mp3" \
    >"$state/logs/fault-station.log" 2>&1 &
  record fault_station $!
  wait_port fault_station "$port" "$state/logs/fault-station.log"
  wait_port fault_station "$restart" "$state/logs/fault-station.log"
  put FAULT_PORT "$port"
  put RESTART_PORT "$restart"
}
start_faults
