#!/bin/sh
# Changes the title of the local icecast station (/tone.mp3) every 10 s to
# "标题 1", "标题 2", ... until it is ended.
#   titles.sh ICECAST_PORT ADMIN_PASSWORD
n=0
while sleep 10; do
  n=$((n + 1))
  curl -fsS -o /dev/null -u "admin:$2" \
    "http://127.0.0.1:$1/admin/metadata?mount=/tone.mp3&mode=updinfo&song=%E6%A0%87%E9%A2%98%20$n" || true
done
