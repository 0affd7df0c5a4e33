#!/usr/bin/env bash
# An update replaces the updater and asks for a restart: the working copy starts
# update.exe and closes its window; the new update.exe renews update_.exe from
# itself and starts it; the new working copy installs the remaining update.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin restart_chain

restart_publish
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'

updater_start update.exe
first=$UPDATER_PID
restart_expect_first_run_ended 120 "$first"

note "the restarted updater carries on"
updater_attach "TOMBAL PAQ² online update"
[[ $UPDATER_PID != "$first" ]] || fail "the window is still the first working copy's"
cmp "/proc/$UPDATER_PID/exe" "$E2E_TMP/new-update.exe" || fail "the new working copy is not a copy of the new update.exe"
updater_finish
restart_expect_second_run
