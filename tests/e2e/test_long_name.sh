#!/usr/bin/env bash
# An update name of thousands of characters is shown, logged and recorded
# whole (the scenario is in scenarios_lib.sh).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin long_name
long_name_publish
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
updater_run update.exe
long_name_expect
