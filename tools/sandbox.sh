# Shell functions shared by the demonstration and the end-to-end tests:
# a sandbox installation, an nginx update server on loopback, published updates.
# Source this file; it expects bash and root.

SANDBOX_SERVER_NAME=updates
SANDBOX_DOMAIN_SUFFIX=${SANDBOX_DOMAIN_SUFFIX:-.tombal.example}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# sandbox_create DIR UPDATE_EXE VERSION LAST_UPDATE_NAME [deutsch]
# Lays out DIR/registry.ini, DIR/prg/update.exe and DIR/data/{TOMBAL.INI,Update/Update.ini}.
sandbox_create() {
  local dir=$1 exe=$2 version=$3 last=$4 language=${5:-english}
  mkdir -p "$dir/prg" "$dir/data/Update"
  cp "$exe" "$dir/prg/update.exe"
  chmod 0755 "$dir/prg/update.exe"
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator]\nInstallPathPrg=%s/prg/\nInstallPathData=%s/data/\n' \
    "$dir" "$dir" >"$dir/registry.ini"
  printf '[Allgemein]\r\nSprache=%s\r\n' "$language" >"$dir/data/TOMBAL.INI"
  sandbox_write_update_ini "$dir" "$version" "$last" "" "${NGINX_PORT:-80}"
}

# sandbox_write_update_ini DIR VERSION LAST_UPDATE_NAME PROXY PORT
sandbox_write_update_ini() {
  printf 'version=%s\r\ntextindex=1\r\ntext=%s\r\nserver=%s\r\nproxy=%s\r\nport=%s\r\n' \
    "$2" "$3" "$SANDBOX_SERVER_NAME" "$4" "$5" >"$1/data/Update/Update.ini"
}

# nginx_start ROOT STATE_DIR [PORT]: serves ROOT on 127.0.0.1 (on a free port unless
# one is given); sets NGINX_PORT, NGINX_PID, NGINX_ACCESS_LOG.
nginx_start() {
  local root=$1 state=$2
  mkdir -p "$state"
  NGINX_PORT=${3:-$(free_port)}
  NGINX_ACCESS_LOG=$state/access.log
  cat >"$state/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  access_log $state/access.log;
  sendfile on;
  client_body_temp_path $state/body;
  proxy_temp_path $state/proxy;
  fastcgi_temp_path $state/fastcgi;
  uwsgi_temp_path $state/uwsgi;
  scgi_temp_path $state/scgi;
  types { application/zip zip; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $root;
  }
}
CONF
  nginx -c "$state/nginx.conf" &
  NGINX_PID=$!
  local tries=0
  until (exec 3<>"/dev/tcp/127.0.0.1/$NGINX_PORT") 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
    ((tries < 100)) || { echo "nginx did not start" >&2; return 1; }
  done
}

nginx_stop() {
  [[ -n ${NGINX_PID:-} ]] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null
  NGINX_PID=
}

# publish_update ROOT VERSION NAME DATA CONTENT_DIR: zips CONTENT_DIR (update_script.vmq,
# user/..., system/...) as ROOT/autoupdate/updates/DATA and lists the update.
publish_update() {
  local root=$1 version=$2 name=$3 data=$4 content=$5
  mkdir -p "$root/autoupdate/updates"
  rm -f "$root/autoupdate/updates/$data"
  (cd "$content" && zip -q -r -X "$root/autoupdate/updates/$data" .)
  local size
  size=$(stat -c %s "$root/autoupdate/updates/$data")
  printf '%s\t%s\t%s\t%s\n' "$version" "$name" "$size" "$data" >>"$root/autoupdate/.entries"
  write_version_list "$root"
}

# The version list names the newest update first, as the vendor publishes it.
# A field has no end tag of its own: the first end tag closes the whole entry.
# With SANDBOX_SIGNING_KEY naming a minisign secret key (without password),
# each entry also gives its package's SHA-256 and minisign signs the list into
# version_list.vmq.minisig beside it, as for an updater built with that key.
write_version_list() {
  local root=$1
  {
    printf '// TOMBAL updates\r\n<versions>\r\n'
    sort -t $'\t' -k1,1nr "$root/autoupdate/.entries" | while IFS=$'\t' read -r version name size data; do
      printf '  <update>\r\n    <version>%s\r\n    <name>%s\r\n    <size>%s\r\n    <data>%s\r\n' \
        "$version" "$name" "$size" "$data"
      if [[ -n ${SANDBOX_SIGNING_KEY:-} ]]; then
        printf '    <sha256>%s\r\n' "$(sha256sum <"$root/autoupdate/updates/$data" | cut -c1-64)"
      fi
      printf '  </update>\r\n'
    done
    printf '</versions>\r\n'
  } >"$root/autoupdate/version_list.vmq"
  if [[ -n ${SANDBOX_SIGNING_KEY:-} ]]; then
    minisign -S -s "$SANDBOX_SIGNING_KEY" -m "$root/autoupdate/version_list.vmq" >/dev/null
  fi
}

# run_with_server_name CMD...: runs CMD in a private mount namespace whose hosts
# file maps the update server's name to loopback. It replaces the calling shell,
# so call it in the background or in a subshell; $! is then CMD's process.
run_with_server_name() {
  local hosts
  hosts=$(mktemp)
  printf '127.0.0.1 localhost %s%s\n' "$SANDBOX_SERVER_NAME" "$SANDBOX_DOMAIN_SUFFIX" >"$hosts"
  exec unshare -m -- bash -c 'mount --make-rprivate / && mount --bind "$0" /etc/hosts && exec "$@"' "$hosts" "$@"
}
