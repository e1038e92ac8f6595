# Archives for the download, unpacking, meditation-music and codec-installer
# tests, served by the static HTTP server under /downloads/.
make_download_archives() {
  $PY "$fixtures/downloads/make_archives.py" "$state/www/downloads" >"$state/logs/downloads.log" 2>&1 \
    || { peer_failed downloads "the archives could not be made" "$state/logs/downloads.log"; return 1; }
}
make_download_archives
