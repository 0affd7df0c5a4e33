#!/usr/bin/env bash
# Starts or stops nginx on loopback for the Windows tests:
# nginx_fixture.sh start|stop FOLDER. The port goes to FOLDER/port, files
# below FOLDER/root are served.
set -euo pipefail
action=$1
folder=$2
case $action in
  start)
    rm -rf "$folder"
    mkdir -p "$folder/root"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$folder/nginx.conf" <<CONF
daemon on;
user root;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log;
events { worker_connections 64; }
http {
  access_log $folder/access.log;
  client_body_temp_path $folder/client_body;
  proxy_temp_path $folder/proxy;
  fastcgi_temp_path $folder/fastcgi;
  uwsgi_temp_path $folder/uwsgi;
  scgi_temp_path $folder/scgi;
  server {
    listen 127.0.0.1:$port;
    root $folder/root;
  }
}
CONF
    /usr/sbin/nginx -p "$folder" -c "$folder/nginx.conf" -e "$folder/error.log"
    printf '%s' "$port" >"$folder/port"
    ;;
  stop)
    [[ -f $folder/nginx.pid ]] && kill "$(cat "$folder/nginx.pid")"
    ;;
esac
