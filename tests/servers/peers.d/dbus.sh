# A private D-Bus session bus for this test run (media controls and other
# desktop services): tests never reach the desktop's own bus. Nothing is
# activated on it; every service a test needs, the test starts itself.
start_dbus() {
  local dir="$state/dbus"
  rm -rf "$dir" && mkdir -p "$dir"
  cat > "$dir/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  setsid dbus-daemon --config-file="$dir/session.conf" --nofork --nopidfile \
    >"$state/logs/dbus.log" 2>&1 &
  record dbus $!
  wait_for dbus "$state/logs/dbus.log" -- test -S "$dir/bus"
  put DBUS_SESSION_BUS_ADDRESS "unix:path=$dir/bus"
}
start_dbus
