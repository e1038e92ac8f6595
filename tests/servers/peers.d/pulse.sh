# PulseAudio with one null sink "kes_null" (and a second, "kes_other", so the
# device list has more than one entry), private to this test run.
pulse_answers() { # socket
  [ -S "$1" ] && PULSE_SERVER="unix:$1" pactl info >/dev/null 2>&1
}

start_pulse() {
  local dir="$state/pulse"
  rm -rf "$dir" && mkdir -p "$dir/run" "$dir/home" "$dir/state"
  chmod 700 "$dir/run"
  cat > "$dir/kes.pa" <<PA
load-module module-native-protocol-unix socket=$dir/run/native auth-anonymous=1
load-module module-null-sink sink_name=kes_null rate=44100 channels=2 sink_properties=device.description=KesNull
load-module module-null-sink sink_name=kes_other rate=48000 channels=2 sink_properties=device.description=KesOther
set-default-sink kes_null
PA
  env -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER \
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/home/.config" \
    PULSE_RUNTIME_PATH="$dir/run" PULSE_STATE_PATH="$dir/state" \
    setsid pulseaudio -n -F "$dir/kes.pa" --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
      --realtime=no --high-priority=no --log-target=file:"$state/logs/pulse.log" \
      >/dev/null 2>&1 &
  record pulse $!
  wait_for pulse "$state/logs/pulse.log" -- pulse_answers "$dir/run/native"
  put PULSE_SERVER "unix:$dir/run/native"
  put PULSE_SINK kes_null
}
start_pulse
