#!/usr/bin/env bash
# An update name of thousands of characters is shown, logged and recorded
# whole on Windows (the scenario is in scenarios_lib.sh).
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin long_name
long_name_publish
win_sandbox_create "$SANDBOX" 10 'Update 10'
updater_run update.exe
long_name_expect
