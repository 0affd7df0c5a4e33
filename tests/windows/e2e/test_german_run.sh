#!/usr/bin/env bash
# A German installation on Windows shows the whole run in German, the window's
# title and the Quit button's label included.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin german_run
# A prefix that plays Windows 10: the manifest's list of supported systems lets
# the version query answer 10.0 instead of the 6.2 that programs without it get.
wine_quiet winecfg -v win10

german_publish
win_sandbox_create "$SANDBOX" 10 'Update 10' deutsch
cp "$PRG/update.exe" "$PRG/update_.exe"

UPDATER_TITLE=$UPDATER_TITLE_DE
updater_start update_.exe
UPDATER_SHOT=german updater_finish
[[ $WINDOW_QUIT_LABEL == Beenden ]] || fail "the Quit button's label is '$WINDOW_QUIT_LABEL'"

german_expect
grep -q $'^|  OS       : 10.0\r$' "$DATA/Update/Logs/11.txt" || fail "the version query did not answer Windows 10"
note "passed"
