#!/usr/bin/env bash
# The report is written at the message area's insertion point: a person who
# moves it to the start while the run waits sees every later text land there.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin insertion_point
write_version_list "$SERVER_ROOT"
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

updater_start update_.exe
# The run shows its first two lines, then waits six seconds before it goes on.
sleep 1.5
window_geometry "$UPDATER_WINDOW"
click_in_window "$UPDATER_WINDOW" $((WINDOW_WIDTH / 2)) $((WINDOW_HEIGHT / 2))
xdotool key --clearmodifiers ctrl+Home
updater_finish

expect_report "$(insertion_point_report)" "the report written at the moved insertion point"
