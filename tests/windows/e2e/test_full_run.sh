#!/usr/bin/env bash
# The whole product on Windows: three updates listed newest first over
# installed version 10 are installed oldest first by the real update.exe
# (launcher, then working copy) under Wine against nginx on loopback, with
# every kind of step but the restart; the window, Update.ini, the logs, the
# undo store and the product folders end exactly as the scripts say.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin full_run

full_run_publish "$TOMBAL_E2E_TOOLS/e2e_RecordArguments.exe"
win_sandbox_create "$SANDBOX" 10 'TOMBAL 5.05'
full_run_prepare_product

UPDATER_SHOT=full-run updater_run update.exe

# Windows tells a successful start by an instance code above 32; which one is the system's choice.
instance=$(log_body 12 | sed -n 's/^Result   : 1 \([0-9]*\)$/\1/p')
[[ -n $instance ]] && ((instance > 32)) || fail "the setup program's start is not logged as a success"
# Wine answers the version query as Windows 7 unless its prefix says otherwise.
full_run_expect '6\.1' "$instance"

# Unix modes mean nothing to the Windows program: paths, types and contents.
without_modes() { tree_listing "$1" | awk '{ $3 = ""; print }'; }
expect_text "./maps d 
./maps/town.dat f  $(printf 'town map 11' | md5sum | cut -c1-32)
./readme.txt f  $(printf 'readme 11' | md5sum | cut -c1-32)" \
  "$(without_modes "$DATA" | grep -v -e '^./Update' -e '^./TOMBAL.INI')" "the data folder"
expect_text "./tools d 
./tools/setup.exe f  $(md5sum <"$TOMBAL_E2E_TOOLS/e2e_RecordArguments.exe" | cut -c1-32)
./tools/setup.log f  $(printf '/quiet\n/name=two words\n' | md5sum | cut -c1-32)
./update.exe f  $(md5sum <"$TOMBAL_BUILD_DIR/update.exe" | cut -c1-32)
./update_.exe f  $(md5sum <"$TOMBAL_BUILD_DIR/update.exe" | cut -c1-32)" "$(without_modes "$PRG")" "the program folder"
note "three updates installed oldest first"
