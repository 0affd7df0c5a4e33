#!/usr/bin/env bash
# On Windows, a step fails in the middle of the second of two updates: the
# first stays installed and recorded, the second is rolled back to the exact
# bytes it found (a new folder and file gone, replaced and removed files back),
# the run ends with the aborted text; a later run with a fixed package installs it.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin failed_update_rollback

new_content
script '<add><file>%usr%\maps\extra.dat</file></add>'
content_file user/maps/extra.dat 'extra map'
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"

second_update() {
  local last_step=$1
  new_content
  script '<update>' '<add><folder>%usr%\newdir</folder></add>' '<add><file>%usr%\newdir\a.dat</file></add>' \
    '<replace><file>%usr%\config\settings.dat</file></replace>' '<remove><file>%usr%\maps\old.dat</file></remove>' \
    '<replace><file>%sys%\bin\engine.bin</file></replace>' "$last_step" '</update>'
  content_file user/newdir/a.dat 'new a'
  content_file user/config/settings.dat 'settings 12'
  content_file system/bin/engine.bin 'engine 12'
  sed -i '/\tupdate12.zip$/d' "$SERVER_ROOT/autoupdate/.entries"
  publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"
}
# The last step's path is too short to be a product path: it fails before changing anything.
second_update '<add><file>%usr%\x</file></add>'

win_sandbox_create "$SANDBOX" 10 'Update 10'
mkdir -p "$DATA/maps" "$DATA/config" "$PRG/bin"
printf 'old map' >"$DATA/maps/old.dat"
printf 'settings 10\r\n\0binary' >"$DATA/config/settings.dat"
printf 'engine 10' >"$PRG/bin/engine.bin"
cp "$PRG/update.exe" "$PRG/update_.exe"
product_tree() { { tree_listing "$DATA" | grep -v '^./Update'; tree_listing "$PRG"; } | awk '{ $3 = ""; print }'; }
before=$(product_tree)

updater_run update_.exe

expect_text "Downloading update \"Update 12\" ... ok
Processing update ... failed
Error: Configuration file damaged.

Trying to recover the old state ... ok

Update aborted.
Press 'Quit' and contact $(support_address)" "$(printf '%s\n' "$WINDOW_TEXT" | tail -n 8)" "the end of the report"
grep -q $'^version=11\r$' "$DATA/Update/Update.ini" || fail "update 11 is not recorded"
grep -q $'^text=Update 11\r$' "$DATA/Update/Update.ini" || fail "update 11's name is not recorded"
expected=$(printf '%s\n./maps/extra.dat f  %s\n' "$before" "$(printf 'extra map' | md5sum | cut -c1-32)" | LC_ALL=C sort)
expect_text "$expected" "$(product_tree | LC_ALL=C sort)" "the product after the rollback"
cmp "$DATA/config/settings.dat" <(printf 'settings 10\r\n\0binary') || fail "settings.dat is not back byte for byte"
log=$(log_body 12)
[[ $log == *"Rollback required and starting at the last step"* ]] || fail "no rollback line in the log"
[[ $log == *$'Rollback successful\n\nUpdate aborted!' ]] || fail "the log of update 12 does not end as expected"

note "a later run with a fixed package"
second_update '<version>12</version>'
updater_run update_.exe
grep -q $'^version=12\r$' "$DATA/Update/Update.ini" || fail "update 12 is not recorded after the fix"
[[ $(cat "$DATA/config/settings.dat") == 'settings 12' && ! -e $DATA/maps/old.dat && -f $DATA/newdir/a.dat ]] ||
  fail "the fixed update 12 is not installed"
[[ $(cat "$PRG/bin/engine.bin") == 'engine 12' ]] || fail "engine.bin was not replaced"
note "passed"
