#!/usr/bin/env bash
# An update replaces the updater and asks for a restart: the working copy starts
# update.exe and closes its window; the new update.exe renews update_.exe from
# itself and starts it; the new working copy installs the remaining update.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin restart_chain

new_content
script '<replace><file>%sys%\update.exe</file></replace>' '<restart_update></restart_update>'
mkdir -p "$CONTENT/system"
# The new updater is the same program with a mark appended, so it can be told apart.
cp "$TOMBAL_BUILD_DIR/update.exe" "$CONTENT/system/update.exe"
printf 'NEW-UPDATER' >>"$CONTENT/system/update.exe"
chmod 0755 "$CONTENT/system/update.exe"
cp "$CONTENT/system/update.exe" "$E2E_TMP/new-update.exe"
publish_update "$SERVER_ROOT" 11 'Update 11 - new updater' update11.zip "$CONTENT"

new_content
script '<add><file>%usr%\after-restart.txt</file></add>'
content_file user/after-restart.txt 'installed by the new updater'
publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'

updater_start update.exe
first=$UPDATER_PID
wait_until 120 process_gone "$first" || fail "the first working copy did not close its window after the restart"
[[ ! -e $DATA/after-restart.txt ]] || fail "the first working copy went on after the restart"
grep -q $'^version=11\r$' "$DATA/Update/Update.ini" || fail "update 11 is not recorded before the restart"
[[ $(tail -c 24 "$DATA/Update/Logs/11.txt") == $'\r\n\r\nRestart required ...' ]] || fail "the log of update 11 does not end with the restart"

note "the restarted updater carries on"
updater_attach "TOMBAL PAQ² online update"
[[ $UPDATER_PID != "$first" ]] || fail "the window is still the first working copy's"
cmp "/proc/$UPDATER_PID/exe" "$E2E_TMP/new-update.exe" || fail "the new working copy is not a copy of the new update.exe"
updater_finish
cmp "$PRG/update.exe" "$E2E_TMP/new-update.exe" || fail "update.exe was not replaced"
cmp "$PRG/update_.exe" "$E2E_TMP/new-update.exe" || fail "update_.exe was not renewed from the new update.exe"
[[ $(cat "$DATA/after-restart.txt") == 'installed by the new updater' ]] || fail "update 12 was not installed"
grep -q $'^version=12\r$' "$DATA/Update/Update.ini" || fail "update 12 is not recorded"
expect_text "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: 11
Last conducted update:
Update 11 - new updater

Available updates:
Update 12         size: 0.00 MB

Downloading update \"Update 12\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "$WINDOW_TEXT" "the restarted updater's report"
