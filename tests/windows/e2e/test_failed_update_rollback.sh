#!/usr/bin/env bash
# On Windows, a step fails in the middle of the second of two updates: the
# first stays installed and recorded, the second is rolled back to the exact
# bytes it found (a new folder and file gone, replaced and removed files back),
# the run ends with the aborted text; a later run with a fixed package installs it.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/scenarios_lib.sh"

wine_run_begin failed_update_rollback

rollback_publish

win_sandbox_create "$SANDBOX" 10 'Update 10'
mkdir -p "$DATA/maps" "$DATA/config" "$PRG/bin"
printf 'old map' >"$DATA/maps/old.dat"
printf 'settings 10\r\n\0binary' >"$DATA/config/settings.dat"
printf 'engine 10' >"$PRG/bin/engine.bin"
cp "$PRG/update.exe" "$PRG/update_.exe"
product_tree() { { tree_listing "$DATA" | grep -v '^./Update'; tree_listing "$PRG"; } | awk '{ $3 = ""; print }'; }
before=$(product_tree)

updater_run update_.exe

rollback_expect_rolled_back "$before" "$(product_tree)" "./maps/extra.dat f  $(printf 'extra map' | md5sum | cut -c1-32)"
cmp "$DATA/config/settings.dat" <(printf 'settings 10\r\n\0binary') || fail "settings.dat is not back byte for byte"

rollback_fixed_run
note "passed"
