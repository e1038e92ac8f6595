# The product's servers: the web site over HTTPS (the static folder $state/www
# with a test certificate whose authority is TLS_CAFILE), and the FTP server,
# plain and offering TLS, over one folder FTP_ROOT with the product's remote
# folders (wwwroot/download/cn, wwwroot/uSeR/cn, wwwroot/mobi).
start_online() {
  local https ftp ftps
  bash "$fixtures/online/make_tls.sh" "$state/tls" >"$state/logs/tls.log" 2>&1 \
    || { peer_failed https "the test certificate could not be made" "$state/logs/tls.log"; return 1; }
  https=$(free_port)
  setsid $PY "$fixtures/online/https_server.py" "$https" "$state/www" "$state/tls/server.pem" "$state/tls/server.key" \
    >"$state/logs/https.log" 2>&1 &
  record https $!
  wait_port https "$https" "$state/logs/https.log"
  put HTTPS_PORT "$https"
  put TLS_CAFILE "$state/tls/ca.pem"

  rm -rf "$state/ftp"
  mkdir -p "$state/ftp/wwwroot/download/cn" "$state/ftp/wwwroot/uSeR/cn" "$state/ftp/wwwroot/mobi"
  ftp=$(free_port)
  setsid $PY "$fixtures/online/ftp_server.py" "$ftp" "$state/ftp" kestrune test-ftp-pass \
    >"$state/logs/ftp.log" 2>&1 &
  record ftp $!
  wait_port ftp "$ftp" "$state/logs/ftp.log"
  ftps=$(free_port)
  setsid $PY "$fixtures/online/ftp_server.py" "$ftps" "$state/ftp" kestrune test-ftp-pass \
    --cert "$state/tls/server.pem" --key "$state/tls/server.key" >"$state/logs/ftps.log" 2>&1 &
  record ftps $!
  wait_port ftps "$ftps" "$state/logs/ftps.log"
  put FTP_PORT "$ftp"
  put FTPS_PORT "$ftps"
  put FTP_ROOT "$state/ftp"
  put FTP_USER kestrune
  put FTP_PASSWORD test-ftp-pass
}
start_online
