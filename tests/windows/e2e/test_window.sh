#!/usr/bin/env bash
# The Windows window under Wine: found by its title, drawn with common
# controls 6 (the manifest's dependency), client area 444 x 400 of fixed size,
# Close offered neither in the title bar nor by Alt+F4 or a close request; an
# installation without its registry values shows the registry error and the
# final text, byte for byte, and Quit ends the program.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin window
mkdir -p "$E2E_TMP/bare/prg"
cp "$TOMBAL_BUILD_DIR/update.exe" "$E2E_TMP/bare/prg/update_.exe"
PRG=$E2E_TMP/bare/prg

WINEDEBUG=+loaddll updater_start update_.exe
window=$UPDATER_WINDOW
grep -q 'Loaded L"C:\\\\windows\\\\winsxs\\\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6\.' \
  "$E2E_TMP/updater.out" || fail "common controls 6 were not loaded"

note "fixed size, no maximise box, Close greyed"
[[ $(probe "$UPDATER_TITLE" state) == *" client=444x400 close=0" ]] ||
  fail "the window is not as expected: $(probe "$UPDATER_TITLE" state)"
window_geometry "$window"
[[ $(size_limits "$window") == "${WINDOW_WIDTH}x${WINDOW_HEIGHT} ${WINDOW_WIDTH}x${WINDOW_HEIGHT}" ]] ||
  fail "the window can be resized: $(size_limits "$window")"

note "neither Alt+F4 nor a close request closes the window"
click_in_window "$window" $((WINDOW_WIDTH / 2)) 40  # the banner: activates the window
xdotool key alt+F4
send_close_request "$window"
# Both go through the window's message queue; a window that obeyed them is
# gone well within this time.
sleep 4
window_exists "$window" && process_alive "$UPDATER_PID" || fail "the window was closed from outside"

updater_finish
expect_window_text "Error: Registry key read failure
Please re-install TOMBAL Version 5.05 or higher.

Update aborted.
Press 'Quit' and contact $(support_address)"
note "passed"
