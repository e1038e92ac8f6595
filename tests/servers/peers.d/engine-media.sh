# Media for the audio engine tests, generated into the HTTP root under engine/:
# a 1 kHz tone in each format, HLS (audio, and video with audio), station
# playlists of each kind, garbage and truncated files.
make_engine_media() {
  local dir="$state/www/engine" base sine
  base="http://127.0.0.1:$(grep '^HTTP_PORT=' "$state/env" | cut -d= -f2)/engine"
  mkdir -p "$dir/hls"
  sine="sine=frequency=1000:sample_rate=44100"
  ff() { ffmpeg -hide_banner -nostdin -loglevel error -y "$@"; }
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a libmp3lame -b:a 128k "$dir/tone.mp3"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a aac -b:a 128k -f adts "$dir/tone.aac"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a aac -b:a 128k "$dir/tone.m4a"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a libvorbis "$dir/tone.ogg"
  ff -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=3" -ac 2 -c:a libopus "$dir/tone.opus"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a flac "$dir/tone.flac"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a pcm_s16le "$dir/tone.wav"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a pcm_f32le "$dir/tone-float.wav"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a pcm_s16be "$dir/tone.aiff"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a mp2 -b:a 192k "$dir/tone.mp2"
  ff -f lavfi -i "$sine:duration=3" -ac 2 -c:a wmav2 -b:a 128k "$dir/tone.wma"
  ff -f lavfi -i "$sine:duration=40" -ac 2 -c:a libmp3lame -b:a 128k "$dir/long.mp3"
  ff -f lavfi -i "$sine:duration=6" -ac 2 -c:a aac -b:a 96k -f hls -hls_time 2 -hls_list_size 0 \
    -hls_playlist_type vod -hls_segment_filename "$dir/hls/a%d.ts" "$dir/hls/audio.m3u8"
  ff -f lavfi -i "testsrc=size=96x64:rate=10:duration=6" -f lavfi -i "$sine:duration=6" \
    -c:v libx264 -preset ultrafast -g 20 -c:a aac -b:a 96k -ac 2 -f hls -hls_time 2 -hls_list_size 0 \
    -hls_playlist_type vod -hls_segment_filename "$dir/hls/v%d.ts" "$dir/hls/video.m3u8"
  head -c 65536 /dev/urandom > "$dir/garbage.mp3"
  head -c 24000 "$dir/tone.mp3" > "$dir/truncated.mp3"
  printf '<!DOCTYPE html><html><head><title>Error</title></head><body>%s</body></html>\n' \
    "$(printf 'Station not available. %.0s' $(seq 1 200))" > "$dir/error-page.mp3"
  # The first entry of each playlist is dead: followers must go on to the next.
  printf '[playlist]\nNumberOfEntries=2\nFile1=%s/missing.mp3\nTitle1=gone\nFile2=%s/tone.mp3\nVersion=2\n' \
    "$base" "$base" > "$dir/tone.pls"
  printf '#EXTM3U\n#EXTINF:-1,gone\n%s/missing.mp3\n#EXTINF:-1,tone\n%s/tone.mp3\n' "$base" "$base" > "$dir/tone.m3u"
  printf '<ASX version="3.0"><Entry><Ref href="%s/missing.mp3"/></Entry><Entry><REF HREF="%s/tone.mp3" /></Entry></ASX>\n' \
    "$base" "$base" > "$dir/tone.asx"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<playlist version="1" xmlns="http://xspf.org/ns/0/"><trackList>\n<track><location>%s/missing.mp3</location></track>\n<track><location>%s/tone.mp3</location></track>\n</trackList></playlist>\n' \
    "$base" "$base" > "$dir/tone.xspf"
  printf '[playlist]\nFile1=tone.m3u\n' > "$dir/nested.pls"
}
make_engine_media
