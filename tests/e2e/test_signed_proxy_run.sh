#!/usr/bin/env bash
# An updater built with a signing key, through a real HTTP proxy (tinyproxy):
# the list, its signature and the package all come through the proxy, and a
# signed update installs; a package altered on the way is refused.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
[[ -x $signed_exe ]] || fail "update_signed.exe was not built (minisign missing at configure time?)"
# The proxy asks the server at the HTTP port, as the request names no other.
(exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && fail "port 80 of loopback is taken; the proxy test needs it for nginx"
run_begin signed_proxy_run 80
export SANDBOX_SIGNING_KEY=$TOMBAL_BUILD_DIR/test-signing-key/minisign.key

new_content
script '<add><file>%usr%\proxied.txt</file></add>'
content_file user/proxied.txt 'came through the proxy'
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"

proxy_port=$(free_port)
cat >"$E2E_TMP/tinyproxy.conf" <<CONF
User root
Group root
Port $proxy_port
Listen 127.0.0.1
Timeout 60
LogFile "$E2E_TMP/tinyproxy.log"
LogLevel Info
PidFile "$E2E_TMP/tinyproxy.pid"
MaxClients 10
Allow 127.0.0.1
CONF
# Only the proxy knows where the update server is.
run_with_server_name tinyproxy -d -c "$E2E_TMP/tinyproxy.conf" >"$E2E_TMP/tinyproxy.out" 2>&1 &
e2e_track $!
wait_until 30 bash -c "exec 3<>/dev/tcp/127.0.0.1/$proxy_port" 2>/dev/null || fail "tinyproxy did not start"

sandbox_create "$SANDBOX" "$signed_exe" 10 'Update 10'
sandbox_write_update_ini "$SANDBOX" 10 'Update 10' 127.0.0.1 "$proxy_port"
cp "$PRG/update.exe" "$PRG/update_.exe"

note "a package altered on the server is refused"
good=$E2E_TMP/update11.zip
cp "$SERVER_ROOT/autoupdate/updates/update11.zip" "$good"
printf 'X' | dd of="$SERVER_ROOT/autoupdate/updates/update11.zip" bs=1 seek=100 conv=notrunc status=none
UPDATER_WRAPPER=env updater_run update_.exe
[[ $WINDOW_TEXT == *$'Downloading update "Update 11" ... failed\n'* ]] || fail "the altered package was not refused: $WINDOW_TEXT"
[[ ! -e $DATA/proxied.txt ]] || fail "a file of the altered package was installed"

note "the signed update installs through the proxy"
cp "$good" "$SERVER_ROOT/autoupdate/updates/update11.zip"
UPDATER_WRAPPER=env updater_run update_.exe
expect_text "$(report_opening 10 'Update 10')
Update 11         size: 0.00 MB

Downloading update \"Update 11\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "$WINDOW_TEXT" "the report"
[[ $(cat "$DATA/proxied.txt") == 'came through the proxy' ]] || fail "the update was not installed"
[[ $(requests_for /autoupdate/version_list.vmq.minisig) == 2 ]] || fail "nginx did not get the signature requests"
grep -q "version_list.vmq.minisig" "$E2E_TMP/tinyproxy.log" || fail "tinyproxy's log does not show the signature request"
