#!/usr/bin/env bash
# The updater's main job on an embedded default: makes a signing key pair with
# minisign, builds update.exe with its public key built in, creates a sandbox
# installation of version 100, publishes five signed sample updates on an nginx
# update server on loopback (one of them tampered with after signing), and runs
# the updater in a window: it installs the four good updates and refuses the
# tampered one. Without a display it runs under Xvfb and saves screenshots to
# artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
bash tools/install_deps.sh >/dev/null
source tools/sandbox.sh

demo=${TOMBAL_DEMO_DIR:-/tmp/tombal-demo}
artifacts=$project/artifacts
rm -rf "$demo"
mkdir -p "$demo" "$artifacts"

echo "== Making the vendor's signing key pair (minisign -G -W, made for this run only)"
minisign -G -W -p "$demo/key/minisign.pub" -s "$demo/key/minisign.key" >/dev/null
public_key=$(tail -n 1 "$demo/key/minisign.pub")
echo "   public key: $public_key"

echo "== Building update.exe with that key in build-demo/"
build=$project/build-demo
cmake -S . -B "$build" -G Ninja -DTOMBAL_UPDATE_KEYS="$public_key" -DTOMBAL_BUILD_TESTS=OFF -DTOMBAL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${TOMBAL_BUILD_JOBS:-2}" --target update_exe update_publish

cleanup() {
  pkill -f "$demo/sandbox/prg/update" 2>/dev/null || true
  nginx_stop
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

echo "== Publishing sample updates 101 to 105, each with its SHA-256 in the signed list"
SANDBOX_SIGNING_KEY=$demo/key/minisign.key bash tools/make_sample_updates.sh "$demo/server" "$build/update.exe"
"$build/update-publish" check --list "$demo/server/autoupdate/version_list.vmq" \
  --packages "$demo/server/autoupdate/updates" --key "$demo/key/minisign.pub"
echo "== Tampering with update 105 on the server after it was signed (one byte)"
printf 'X' | dd of="$demo/server/autoupdate/updates/update105.zip" bs=1 seek=200 conv=notrunc status=none
"$build/update-publish" check --list "$demo/server/autoupdate/version_list.vmq" \
  --packages "$demo/server/autoupdate/updates" --key "$demo/key/minisign.pub" 2>&1 | sed 's/^/   /' || true
nginx_start "$demo/server" "$demo/nginx"
echo "   update server: http://$SANDBOX_SERVER_NAME$SANDBOX_DOMAIN_SUFFIX:$NGINX_PORT/autoupdate/ (nginx on 127.0.0.1)"

echo "== Creating the sandbox installation in $demo/sandbox (installed version 100)"
sandbox_create "$demo/sandbox" "$build/update.exe" 100 "TOMBAL 5.05 (initial installation)"
data=$demo/sandbox/data
mkdir -p "$data/maps" "$data/obsolete"
printf 'An outdated map\r\n' >"$data/maps/old.dat"
printf 'TOMBAL PAQ2 5.05\r\n' >"$data/readme.txt"
export TOMBAL_REGISTRY=$demo/sandbox/registry.ini

headless=0
if [[ -z ${DISPLAY:-} ]]; then
  headless=1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$demo/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  until [[ -s $demo/display ]]; do sleep 0.1; done
  export DISPLAY=:$(head -n1 "$demo/display")
fi

echo "== Starting $demo/sandbox/prg/update.exe"
run_with_server_name "$demo/sandbox/prg/update.exe" &

finished() {
  grep -q "^version=105" "$data/Update/Update.ini" && [[ -f $data/Update/Logs/105.txt ]] &&
    grep -q "Update installed successfully." "$data/Update/Logs/105.txt" && return 0
  grep -qs "Update aborted!" "$data"/Update/Logs/*.txt
}
shots=0
for _ in $(seq 1 240); do
  if ((headless)) && ((_ % 10 == 0)); then
    import -window root "$artifacts/demo-$((shots++)).png" 2>/dev/null || true
  fi
  finished && break
  sleep 0.5
done
sleep 2

echo "== Result"
echo "Update.ini now says:"
sed 's/^/   /' "$data/Update/Update.ini"
echo "Product folders:"
(cd "$demo/sandbox" && find prg data -path data/Update -prune -o -print | sort | sed 's/^/   /')
echo "Logs: $data/Update/Logs/"
if [[ -f $data/Update/Logs/105.txt ]]; then
  echo "The tampered update 105 was refused; its log ends with:"
  tail -n 6 "$data/Update/Logs/105.txt" | tr -d '\r' | sed 's/^/   /'
  echo
fi

if ((headless)); then
  import -window root "$artifacts/demo-final.png"
  echo "Screenshot of the window: $artifacts/demo-final.png"
else
  echo "Press 'Quit' in the updater's window to end the demonstration."
  while pgrep -f "$demo/sandbox/prg/update" >/dev/null; do sleep 1; done
fi
