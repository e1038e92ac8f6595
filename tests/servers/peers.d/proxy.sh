# A forwarding HTTP proxy on 127.0.0.1 that logs each address it forwards.
start_proxy() {
  local port
  port=$(free_port)
  : > "$state/logs/proxy-requests.log"
  setsid $PY "$fixtures/proxy/forward_proxy.py" "$port" "$state/logs/proxy-requests.log" \
    >"$state/logs/proxy.log" 2>&1 &
  record forward_proxy $!
  wait_port forward_proxy "$port" "$state/logs/proxy.log"
  put PROXY_PORT "$port"
  put PROXY_LOG "$state/logs/proxy-requests.log"
}
start_proxy
