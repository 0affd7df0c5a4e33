#!/usr/bin/env bash
# A German installation shows the whole run in German, window title included.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin german_run

german_publish
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10' deutsch
cp "$PRG/update.exe" "$PRG/update_.exe"

UPDATER_TITLE="TOMBAL PAQ² Online-Update" updater_run update_.exe

german_expect
