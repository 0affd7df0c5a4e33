#!/usr/bin/env bash
# A step fails in the middle of the second of two updates: the first stays
# installed and recorded, the second is rolled back to the exact bytes and modes
# it found, the run ends with the aborted text; a later run with a fixed package
# installs it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin failed_update_rollback

rollback_publish

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
mkdir -p "$DATA/maps" "$DATA/config" "$PRG/bin"
printf 'old map' >"$DATA/maps/old.dat" && chmod 0640 "$DATA/maps/old.dat"
printf 'settings 10' >"$DATA/config/settings.dat" && chmod 0600 "$DATA/config/settings.dat"
printf 'engine 10' >"$PRG/bin/engine.bin" && chmod 0755 "$PRG/bin/engine.bin"
cp "$PRG/update.exe" "$PRG/update_.exe"
product_tree() { { tree_listing "$DATA" | grep -v '^./Update'; tree_listing "$PRG"; }; }
before=$(product_tree)

updater_run update_.exe

rollback_expect_rolled_back "$before" "$(product_tree)" "./maps/extra.dat f 644 $(printf 'extra map' | md5sum | cut -c1-32)"

rollback_fixed_run
[[ $(stat -c %a "$PRG/bin/engine.bin") == 700 ]] || fail "engine.bin did not get the package's mode"
