# icecast2 with two live mounts fed by ffmpeg: /tone.mp3 (1 kHz MP3) and
# /tone.aac (1 kHz AAC ADTS); titles change through the admin interface.

# As root, icecast refuses to run unless it switches to its own user, and that
# user may not be able to enter the state folder (a checkout in a 0700 home).
# Its files then live in a folder of its own under the temp folder, owned by
# that user; `stop` copies its logs to STATE_DIR/logs/icecast and removes it.
icecast_own_dir() {
  local base dir
  for base in "${TMPDIR:-/tmp}" /tmp; do
    dir=$(mktemp -d "$base/kestrune-icecast.XXXXXX" 2>/dev/null) || continue
    if mkdir "$dir/log" && chown -R icecast2:icecast "$dir" &&
       setpriv --reuid=icecast2 --regid=icecast --clear-groups test -w "$dir/log"; then
      echo "$dir"
      return 0
    fi
    rm -rf "$dir"
  done
  echo "no temp folder the icecast2 user can write to (TMPDIR=${TMPDIR:-})" >&2
  return 1
}

icecast_mounts_up() { # port — the mounts exist once their sources have connected
  case "$(curl -fsS "http://127.0.0.1:$1/status-json.xsl" 2>/dev/null)" in
    *tone.mp3*tone.aac*|*tone.aac*tone.mp3*) return 0 ;;
  esac
  return 1
}

start_icecast() {
  local dir port srcpw admpw owner="" logs
  if [ "$(id -u)" = 0 ]; then
    dir=$(icecast_own_dir 2>"$state/logs/icecast.log") ||
      { peer_failed icecast "no working folder" "$state/logs/icecast.log"; return 1; }
    at_stop cp -rT "$dir/log" "$state/logs/icecast"
    at_stop rm -rf -- "$dir"
    owner="<changeowner><user>icecast2</user><group>icecast</group></changeowner>"
  else
    dir="$state/icecast"
    rm -rf "$dir" && mkdir -p "$dir/log"
  fi
  logs=("$state/logs/icecast.log" "$dir/log/error.log")
  port=$(free_port)
  srcpw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  admpw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  cat > "$dir/icecast.xml" <<XML
<icecast>
  <limits><clients>50</clients><sources>5</sources><burst-on-connect>1</burst-on-connect>
    <burst-size>65535</burst-size><source-timeout>10</source-timeout></limits>
  <authentication><source-password>$srcpw</source-password><relay-password>$srcpw</relay-password>
    <admin-user>admin</admin-user><admin-password>$admpw</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <mount type="normal"><mount-name>/tone.mp3</mount-name><charset>UTF-8</charset></mount>
  <fileserve>1</fileserve>
  <paths><basedir>$dir</basedir><logdir>$dir/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>$owner</security>
</icecast>
XML
  chmod 600 "$dir/icecast.xml"
  [ -z "$owner" ] || chown icecast2:icecast "$dir/icecast.xml"
  setsid icecast2 -c "$dir/icecast.xml" >"$state/logs/icecast.log" 2>&1 &
  record icecast $!
  wait_port icecast "$port" "${logs[@]}"
  local ice="icecast://source:$srcpw@127.0.0.1:$port"
  setsid ffmpeg -hide_banner -nostdin -loglevel error -re -f lavfi -i sine=frequency=1000:sample_rate=44100 \
    -ac 2 -c:a libmp3lame -b:a 128k -f mp3 -id3v2_version 0 -write_xing 0 -content_type audio/mpeg \
    -ice_name "测试电台" -ice_genre Test -ice_public 0 "$ice/tone.mp3" \
    >"$state/logs/ffmpeg-mp3.log" 2>&1 &
  record src_mp3 $!
  setsid ffmpeg -hide_banner -nostdin -loglevel error -re -f lavfi -i sine=frequency=1000:sample_rate=44100 \
    -ac 2 -c:a aac -b:a 128k -f adts -content_type audio/aac \
    -ice_name "AAC Test" -ice_public 0 "$ice/tone.aac" \
    >"$state/logs/ffmpeg-aac.log" 2>&1 &
  record src_aac $!
  put ICECAST_PORT "$port"
  put ICECAST_ADMIN_PASSWORD "$admpw"
  wait_for icecast "${logs[@]}" "$state/logs/ffmpeg-mp3.log" "$state/logs/ffmpeg-aac.log" \
    -- icecast_mounts_up "$port"
}
start_icecast
printf '[playlist]\nNumberOfEntries=1\nFile1=http://127.0.0.1:%s/tone.mp3\n' \
  "$(grep '^ICECAST_PORT=' "$state/env" | cut -d= -f2)" > "$state/www/engine/radio.pls"
