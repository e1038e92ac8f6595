# Media for the TV tests, generated into the HTTP root under tv/: an HLS TV
# stream of colour bars (320x240, 25 fps) with a 440 Hz tone, 20 s long.
make_tv_media() {
  local dir="$state/www/tv"
  mkdir -p "$dir"
  ffmpeg -hide_banner -nostdin -loglevel error -y \
    -f lavfi -i "smptebars=size=320x240:rate=25:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 \
    -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
    -hls_segment_filename "$dir/bars%d.ts" "$dir/bars.m3u8"
}
make_tv_media
