#!/usr/bin/env bash
# Downloads that fail end the run with the aborted text, and the update's log
# tells the download's code: 5 for a missing package (404), 3 when the server is
# down, 6 when the server closes the connection without an answer.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin download_failures
support_address=$(sed -n 's/^TOMBAL_SUPPORT_ADDRESS:STRING=//p' "$TOMBAL_BUILD_DIR/CMakeCache.txt")

new_content
script '<version>11</version>'
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

expect_download_failure() {
  local code=$1
  expect_text "Downloading update \"Update 11\" ... failed

Error: The following update couldn't be installed:
Update 11

Update aborted.
Press 'Quit' and contact $support_address" "$(printf '%s\n' "$WINDOW_TEXT" | tail -n 7)" "the end of the report (code $code)"
  [[ $(log_body 11) == *$'\n\nError: File download aborted. Code: '$code$'\nUpdate aborted!' ]] ||
    fail "the log does not tell code $code: $(log_body 11)"
  grep -q $'^version=10\r$' "$DATA/Update/Update.ini" || fail "Update.ini changed"
}

note "404"
mv "$SERVER_ROOT/autoupdate/updates/update11.zip" "$E2E_TMP/update11.zip"
updater_run update_.exe
expect_download_failure 5

note "server closes the connection without an answer"
sed -i "s|root $SERVER_ROOT;|root $SERVER_ROOT; location /autoupdate/updates/ { return 444; }|" "$E2E_TMP/nginx/nginx.conf"
nginx_stop
nginx -c "$E2E_TMP/nginx/nginx.conf" &
NGINX_PID=$!
e2e_track "$NGINX_PID"
wait_until 30 bash -c "exec 3<>/dev/tcp/127.0.0.1/$NGINX_PORT" 2>/dev/null || fail "nginx did not restart"
updater_run update_.exe
expect_download_failure 6

note "server down after the version list"
lists_fetched=$(requests_for /autoupdate/version_list.vmq)
list_fetched_again() { (($(requests_for /autoupdate/version_list.vmq) > lists_fetched)); }
updater_start update_.exe
wait_until 60 list_fetched_again || fail "the version list was not fetched"
nginx_stop
updater_finish
expect_download_failure 3
