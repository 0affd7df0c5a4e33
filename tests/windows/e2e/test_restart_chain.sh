#!/usr/bin/env bash
# On Windows, an update replaces the updater and asks for a restart: the
# launcher update.exe shows no window and starts its working copy; after the
# update the working copy starts update.exe and closes its window; the new
# update.exe renews update_.exe from itself and starts it; the new working copy
# installs the remaining update.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin restart_chain

restart_publish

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

restart_expect_first_run_ended 180 "$first"

note "the restarted updater carries on"
updater_attach "$UPDATER_TITLE_EN"
[[ $UPDATER_PID != "$first" ]] || fail "the window is still the first working copy's"
UPDATER_SHOT=after-restart updater_finish
restart_expect_second_run
note "passed"
