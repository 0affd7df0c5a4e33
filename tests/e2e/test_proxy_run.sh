#!/usr/bin/env bash
# Through a real HTTP proxy (tinyproxy on loopback): the updater, which cannot
# resolve the update server's name itself, fetches the version list and the
# package through the proxy, shows the installed version, the last update and
# the newer update with its size, installs it and ends with the success text.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

# The proxy asks the server at the HTTP port, as the request names no other.
(exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && fail "port 80 of loopback is taken; the proxy test needs it for nginx"
run_begin proxy_run 80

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

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
sandbox_write_update_ini "$SANDBOX" 10 'Update 10' 127.0.0.1 "$proxy_port"
cp "$PRG/update.exe" "$PRG/update_.exe"

UPDATER_WRAPPER=env updater_run update_.exe

expect_text "$(report_opening 10 'Update 10')
Update 11         size: 0.00 MB

Downloading update \"Update 11\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "$WINDOW_TEXT" "the report"
[[ $(cat "$DATA/proxied.txt") == 'came through the proxy' ]] || fail "the update was not installed"
[[ $(requests_for /autoupdate/version_list.vmq) == 1 && $(requests_for /autoupdate/updates/update11.zip) == 1 ]] ||
  fail "nginx did not get both requests"
grep -q "updates.tombal.example" "$E2E_TMP/tinyproxy.log" || fail "tinyproxy's log does not show the requests"
[[ $(log_body 11 | sed -n 5p) == "Proxy : 127.0.0.1" ]] || fail "the log does not name the proxy"
