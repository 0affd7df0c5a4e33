#!/usr/bin/env bash
# Start-up of the real program under a private X server:
# - without administrator rights only the error box "Attention!" appears, and
#   nothing is copied, whatever the program's name;
# - started as update.exe it renews update_.exe, starts it and ends without
#   ever showing a window;
# - the working copy shows its window with Quit disabled while the run goes on;
#   neither Quit nor the window manager's close request ends it then; after the
#   run's final text Quit is enabled and pressing it ends the program.
# The registry file is a named pipe that the test keeps shut, so the run waits
# at its first step for as long as the test looks at the window.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_begin startup
xvfb_start

support_address=$(sed -n 's/^TOMBAL_SUPPORT_ADDRESS:STRING=//p' "$TOMBAL_BUILD_DIR/CMakeCache.txt")

expect_only_files() {
  local folder=$1
  shift
  local actual
  actual=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
  [[ $actual == "$* " ]] || fail "$folder holds '$actual', expected '$* '"
}

check_refused_without_rights() {
  local name=$1 sandbox=$E2E_TMP/unprivileged-$1
  note "without administrator rights, as $name"
  sandbox_make "$sandbox"
  [[ $name == update.exe ]] || mv "$sandbox/prg/update.exe" "$sandbox/prg/$name"

  map_monitor_start "$sandbox/mapped.txt"
  (run_as_nobody "$sandbox/prg/$name" </dev/null >"$sandbox/output.txt" 2>&1) &
  local pid=$!
  e2e_track "$pid"
  local box
  box=$(wait_for_window_named 60 "Attention!")
  screenshot "$box" "$E2E_ARTIFACTS/rights-missing-$name.png"
  [[ $(window_pid "$box") == "$pid" ]] || fail "the error box is not the program's"

  window_geometry "$box"
  click_in_window "$box" $((WINDOW_WIDTH / 2)) $((WINDOW_HEIGHT - 18))  # OK
  wait_until 60 process_gone "$pid" || fail "the program did not end when the error box was closed"
  wait "$pid" || fail "the program ended with status $?"
  map_monitor_stop
  [[ $(mapped_windows "$sandbox/mapped.txt") == "$(printf '0x%x' "$box")" ]] || fail "more than the error box was shown"
  expect_only_files "$sandbox/prg" "$name"
}

check_refused_without_rights update.exe
check_refused_without_rights update_.exe

note "started as update.exe"
sandbox=$E2E_TMP/installation
sandbox_make "$sandbox"
registry_pipe=$E2E_TMP/registry.pipe
mkfifo "$registry_pipe"
printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator]\n' >"$E2E_TMP/registry-without-folders.ini"

map_monitor_start "$E2E_TMP/mapped.txt"
started=$SECONDS
TOMBAL_REGISTRY=$registry_pipe "$sandbox/prg/update.exe" </dev/null >"$E2E_TMP/launcher.txt" 2>&1 &
launcher=$!
e2e_track "$launcher"
wait_until 120 process_gone "$launcher" || fail "the launcher did not end"
wait "$launcher" || fail "the launcher ended with status $?"
note "the launcher ended after about $((SECONDS - started)) s"
map_monitor_stop

cmp "$sandbox/prg/update.exe" "$sandbox/prg/update_.exe" || fail "update_.exe is not a copy of update.exe"
[[ $(stat -c %a "$sandbox/prg/update_.exe") == "$(stat -c %a "$sandbox/prg/update.exe")" ]] ||
  fail "update_.exe has not kept the permissions of update.exe"

window=$(wait_for_window_named 60 "TOMBAL PAQ² online update")
worker=$(window_pid "$window")
e2e_track "$worker"
[[ $(readlink "/proc/$worker/exe") == "$sandbox/prg/update_.exe" ]] || fail "the window is not the working copy's"

# Every window mapped while the launcher lived must be the working copy's:
# one that is gone again or belongs to another process was the launcher's.
for mapped in $(mapped_windows "$E2E_TMP/mapped.txt"); do
  owner=$(xprop -id "$mapped" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$' || true)
  [[ $owner == "$worker" ]] || fail "window $mapped was shown by another process than the working copy (pid '$owner')"
done

note "the window has a fixed size and a title bar with the minimise box only"
window_geometry "$window"
[[ $(size_limits "$window") == "${WINDOW_WIDTH}x${WINDOW_HEIGHT} ${WINDOW_WIDTH}x${WINDOW_HEIGHT}" ]] ||
  fail "the window can be resized: $(size_limits "$window")"
motif_hints "$window" || fail "the window names no functions for the window manager"
((MOTIF_FUNCTIONS == 4 + 8)) || fail "the window manager may do more than move and minimise it ($MOTIF_FUNCTIONS)"
((MOTIF_DECORATIONS & 8 && MOTIF_DECORATIONS & 32 && !(MOTIF_DECORATIONS & (1 + 4 + 64)))) ||
  fail "the title bar is not one with the minimise box only ($MOTIF_DECORATIONS)"

note "the run waits for the registry: Quit is disabled, nothing closes the window"
disabled_look=$(updater_quit_look "$window")
updater_press_quit "$window"
send_close_request "$window" 2>/dev/null || fail "the window was gone after pressing the disabled Quit"
screenshot "$window" "$E2E_ARTIFACTS/window-while-running.png" 2>/dev/null ||
  fail "the window was gone after pressing the disabled Quit or asking it to close"

feed_registry() {
  local content
  content=$(<"$E2E_TMP/registry-without-folders.ini")
  while :; do printf '%s\n' "$content" >"$registry_pipe"; done
}
feed_registry &
e2e_track $!

wait_until 120 updater_quit_changed "$window" "$disabled_look" || fail "Quit was never enabled"
screenshot "$window" "$E2E_ARTIFACTS/window-final.png"
screenshot_screen "$E2E_ARTIFACTS/screen-final.png"
# Reading the text needs the program to answer, after it has handled the
# earlier click on Quit and the close request: it must still be there.
printf 'Error: Registry key read failure\r\nPlease re-install TOMBAL Version 5.05 or higher.\r\n' >"$E2E_TMP/expected.txt"
printf "\r\nUpdate aborted.\r\nPress 'Quit' and contact %s" "$support_address" >>"$E2E_TMP/expected.txt"
updater_window_text "$window" >"$E2E_TMP/shown.txt"
cmp "$E2E_TMP/expected.txt" "$E2E_TMP/shown.txt" || {
  od -c "$E2E_TMP/shown.txt" | head -20 >&2
  fail "the window does not show the registry error and the final text"
}
process_alive "$worker" || fail "the working copy ended before Quit was pressed"

note "the window manager's close request is still refused; Quit ends the program"
send_close_request "$window"
updater_window_text "$window" >/dev/null
process_alive "$worker" || fail "the close request ended the program"
updater_press_quit "$window"
wait_until 60 process_gone "$worker" || fail "Quit did not end the program"
note "passed"
