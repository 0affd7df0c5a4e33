#!/usr/bin/env bash
# On Windows, an update replaces the updater and asks for a restart: the
# launcher update.exe shows no window and starts its working copy; after the
# update the working copy starts update.exe and closes its window; the new
# update.exe renews update_.exe from itself and starts it; the new working copy
# installs the remaining update.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin restart_chain

new_content
script '<replace><file>%sys%\update.exe</file></replace>' '<restart_update></restart_update>'
mkdir -p "$CONTENT/system"
# The new updater is the same program with a mark appended, so it can be told apart.
cp "$TOMBAL_BUILD_DIR/update.exe" "$CONTENT/system/update.exe"
printf 'NEW-UPDATER' >>"$CONTENT/system/update.exe"
cp "$CONTENT/system/update.exe" "$E2E_TMP/new-update.exe"
publish_update "$SERVER_ROOT" 11 'Update 11 - new updater' update11.zip "$CONTENT"

new_content
script '<add><file>%usr%\after-restart.txt</file></add>'
content_file user/after-restart.txt 'installed by the new updater'
publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"

win_sandbox_create "$SANDBOX" 10 'Update 10'

map_monitor_start "$E2E_TMP/mapped.txt"
updater_start update.exe
first=$UPDATER_PID
map_monitor_stop
grep -qx "$(printf '0x%x' "$UPDATER_WINDOW")" <(mapped_windows "$E2E_TMP/mapped.txt") ||
  fail "the window map was not recorded"
# Every window shown until the working copy's must be the working copy's: one
# that is gone again or belongs to another process was the launcher's.
for mapped in $(mapped_windows "$E2E_TMP/mapped.txt"); do
  owner=$(xprop -id "$mapped" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$' || true)
  [[ $owner == "$first" ]] || fail "window $mapped was shown by another process than the working copy ('$owner')"
done
cmp "$PRG/update.exe" "$PRG/update_.exe" || fail "the launcher did not copy itself to update_.exe"

wait_until 180 process_gone "$first" || fail "the first working copy did not close its window after the restart"
[[ ! -e $DATA/after-restart.txt ]] || fail "the first working copy went on after the restart"
grep -q $'^version=11\r$' "$DATA/Update/Update.ini" || fail "update 11 is not recorded before the restart"
[[ $(tail -c 24 "$DATA/Update/Logs/11.txt") == $'\r\n\r\nRestart required ...' ]] || fail "the log of update 11 does not end with the restart"

note "the restarted updater carries on"
updater_attach "$UPDATER_TITLE_EN"
[[ $UPDATER_PID != "$first" ]] || fail "the window is still the first working copy's"
UPDATER_SHOT=after-restart updater_finish
cmp "$PRG/update.exe" "$E2E_TMP/new-update.exe" || fail "update.exe was not replaced"
cmp "$PRG/update_.exe" "$E2E_TMP/new-update.exe" || fail "update_.exe was not renewed from the new update.exe"
[[ $(cat "$DATA/after-restart.txt") == 'installed by the new updater' ]] || fail "update 12 was not installed"
grep -q $'^version=12\r$' "$DATA/Update/Update.ini" || fail "update 12 is not recorded"
expect_window_text "Online update version: 1.3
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
Press 'Quit' and start TOMBAL as usual."
note "passed"
