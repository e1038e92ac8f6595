# icecast2 with two live mounts fed by ffmpeg: /tone.mp3 (1 kHz MP3) and
# /tone.aac (1 kHz AAC ADTS); titles change through the admin interface.
start_icecast() {
  local dir="$state/icecast" port srcpw admpw owner=""
  rm -rf "$dir" && mkdir -p "$dir/log"
  port=$(free_port)
  srcpw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  admpw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  if [ "$(id -u)" = 0 ]; then
    owner="<changeowner><user>icecast2</user><group>icecast</group></changeowner>"
    chown -R icecast2:icecast "$dir/log"
  fi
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
  chmod 644 "$dir/icecast.xml"
  setsid icecast2 -c "$dir/icecast.xml" >"$state/logs/icecast.log" 2>&1 &
  record icecast $!
  wait_port "$port"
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
  # The mounts exist once their sources have connected.
  for _ in $(seq 1 100); do
    local status
    status=$(curl -fsS "http://127.0.0.1:$port/status-json.xsl" 2>/dev/null || true)
    case "$status" in *tone.mp3*tone.aac*|*tone.aac*tone.mp3*) break ;; esac
    sleep 0.1
  done
}
start_icecast
printf '[playlist]\nNumberOfEntries=1\nFile1=http://127.0.0.1:%s/tone.mp3\n' \
  "$(grep '^ICECAST_PORT=' "$state/env" | cut -d= -f2)" > "$state/www/engine/radio.pls"
