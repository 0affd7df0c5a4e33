#!/usr/bin/env bash
# While the run waits on Windows, Quit is disabled and pressing it does
# nothing; the report is written at the message area's insertion point, so a
# person who moves it to the start sees every later text land there.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin insertion_point
write_version_list "$SERVER_ROOT"
win_sandbox_create "$SANDBOX" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

updater_start update_.exe
# The run shows its first two lines, then waits six seconds before it goes on.
# (The dot keeps the text's last line break from the shell.)
first_lines_shown() { [[ $(probe "$UPDATER_TITLE" text; echo .) == *$'preparation ...\r\n.' ]]; }
wait_until 30 first_lines_shown || fail "the first two lines were not shown"
[[ $(probe "$UPDATER_TITLE" state) == quit=0* ]] || fail "Quit is enabled while the run goes on"
updater_press_quit "$UPDATER_WINDOW"
window_geometry "$UPDATER_WINDOW"
click_in_window "$UPDATER_WINDOW" $((WINDOW_WIDTH / 2)) $((WINDOW_HEIGHT / 2))
xdotool key --clearmodifiers ctrl+Home
first_lines_shown ||
  fail "the run went on before the insertion point was moved; the test came too late"
UPDATER_SHOT=insertion-point updater_finish

# Here the last line keeps its line end.
expect_report "$(insertion_point_report)"$'\n' "the report written at the moved insertion point"
note "passed"
