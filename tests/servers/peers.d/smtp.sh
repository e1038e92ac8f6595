# The support mailbox's mail servers (after online.sh, whose test certificate
# they use): one offering STARTTLS and taking the account's login, recording
# every mail under SMTP_ROOT/<recipient>/; one that turns every login down;
# one that offers no TLS (and so takes no login).
start_smtp() {
  local port refusing plain
  rm -rf "$state/smtp"
  mkdir -p "$state/smtp"
  port=$(free_port)
  setsid $PY "$fixtures/online/smtp_server.py" "$port" "$state/smtp" support-login test-smtp-pass \
    --cert "$state/tls/server.pem" --key "$state/tls/server.key" >"$state/logs/smtp.log" 2>&1 &
  record smtp $!
  wait_port smtp "$port" "$state/logs/smtp.log"
  refusing=$(free_port)
  setsid $PY "$fixtures/online/smtp_server.py" "$refusing" "$state/smtp" support-login test-smtp-pass \
    --cert "$state/tls/server.pem" --key "$state/tls/server.key" --refuse-auth \
    >"$state/logs/smtp-refusing.log" 2>&1 &
  record smtp-refusing $!
  wait_port smtp-refusing "$refusing" "$state/logs/smtp-refusing.log"
  plain=$(free_port)
  setsid $PY "$fixtures/online/smtp_server.py" "$plain" "$state/smtp" support-login test-smtp-pass --no-starttls \
    >"$state/logs/smtp-plain.log" 2>&1 &
  record smtp-plain $!
  wait_port smtp-plain "$plain" "$state/logs/smtp-plain.log"
  put SMTP_PORT "$port"
  put SMTP_REFUSING_PORT "$refusing"
  put SMTP_PLAIN_PORT "$plain"
  put SMTP_ROOT "$state/smtp"
  put SMTP_USER support-login
  put SMTP_PASSWORD test-smtp-pass
}
start_smtp
