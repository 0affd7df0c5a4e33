#!/usr/bin/env bash
# The whole product on Windows: three updates listed newest first over
# installed version 10 are installed oldest first by the real update.exe
# (launcher, then working copy) under Wine against nginx on loopback, with
# every kind of step but the restart; the window, Update.ini, the logs, the
# undo store and the product folders end exactly as the scripts say.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin full_run

new_content
script '<update>' '<add><folder>%usr%\maps</folder></add>' '<add><file>%usr%\maps\town.dat</file></add>' \
  '<replace><file>%usr%\readme.txt</file></replace>' '</update>'
content_file user/maps/town.dat 'town map 11'
content_file user/readme.txt 'readme 11'
publish_update "$SERVER_ROOT" 11 'Update 11 - maps' update11.zip "$CONTENT"

new_content
script '<update>' '<add><folder>%sys%\tools</folder></add>' '<add><file>%sys%\tools\setup.exe</file></add>' \
  '<execute><file>%sys%\tools\setup.exe /quiet "/name=two words"</file></execute>' '</update>'
mkdir -p "$CONTENT/system/tools"
cp "$TOMBAL_E2E_TOOLS/e2e_RecordArguments.exe" "$CONTENT/system/tools/setup.exe"
publish_update "$SERVER_ROOT" 12 'Update 12 - tools' update12.zip "$CONTENT"

new_content
script '<update>' '<remove><file>%usr%\maps\old.dat</file></remove>' '<remove><folder>%usr%\obsolete</folder></remove>' \
  '<version>13</version>' '</update>'
publish_update "$SERVER_ROOT" 13 'Update 13 - clean-up' update13.zip "$CONTENT"

win_sandbox_create "$SANDBOX" 10 'TOMBAL 5.05'
mkdir -p "$DATA/maps" "$DATA/obsolete"
printf 'old map' >"$DATA/maps/old.dat"
printf 'readme 10' >"$DATA/readme.txt"

UPDATER_SHOT=full-run updater_run update.exe

setup=$(prg_path 'tools\setup.exe')
# The setup program makes update 12's package weigh a fraction of a megabyte.
megabytes_12=$(awk -v bytes="$(stat -c %s "$SERVER_ROOT/autoupdate/updates/update12.zip")" 'BEGIN { printf "%.2f", bytes / 1048576 }')
expect_window_text "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: 10
Last conducted update:
TOMBAL 5.05

Available updates:
Update 11 - maps         size: 0.00 MB
Update 12 - tools         size: $megabytes_12 MB
Update 13 - clean-up         size: 0.00 MB

Downloading update \"Update 11 - maps\" ... ok
Processing update ... ok

Downloading update \"Update 12 - tools\" ... ok
Processing update ...
Execution of:
$setup /quiet \"/name=two words\"
 ...  ok

Downloading update \"Update 13 - clean-up\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual."

cmp <(printf 'version=13\r\ntextindex=1\r\ntext=Update 13 - clean-up\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$NGINX_PORT") \
  "$DATA/Update/Update.ini" || fail "Update.ini is not as expected"

for version in 11 12 13; do
  header=$(head -n 9 "$DATA/Update/Logs/$version.txt")
  [[ $header == $'+-----------------------------------------------\r\n|  *** Update Log ***\r\n|  Online update version: 1.3\r\n|  Module   : TOMBAL\r\n|  Version  : Update '$version* ]] ||
    fail "log $version has a wrong header: $header"
  grep -qE $'^\\|  Date/Time: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r$' \
    "$DATA/Update/Logs/$version.txt" || fail "log $version has no date line"
  # Wine answers the version query as Windows 7 unless its prefix says otherwise.
  grep -qE $'^\\|  OS       : 6\\.1\r$' "$DATA/Update/Logs/$version.txt" || fail "log $version has no OS line for Windows 7"
done
# Windows tells a successful start by an instance code above 32; which one is the system's choice.
instance=$(log_body 12 | sed -n 's/^Result   : 1 \([0-9]*\)$/\1/p')
[[ -n $instance ]] && ((instance > 32)) || fail "the setup program's start is not logged as a success"
expect_text "Downloading update package:
---------------------------
File  : update12.zip
Server: updates.tombal.example
Proxy : 
Port  : $NGINX_PORT

Extracting update script
Extraction ok

Processing update steps...
--------------------------
Step data:
=> add -> folder -> %sys%\\tools
Created folder
Step processing ok

Step data:
=> add -> file -> %sys%\\tools\\setup.exe
Dest: $setup
File written (update data)
Step processing ok

Step data:
=> execute -> file -> %sys%\\tools\\setup.exe /quiet \"/name=two words\"
Target   : $setup
Parameter: /quiet \"/name=two words\"
Result   : 1 $instance
Step processing ok

Updating configuration data
Update installed successfully." "$(log_body 12)" "the log of update 12"
grep -qF "Undo file written: $(data_path 'Update\Undo\11\user\readme.txt')" <(log_body 11) ||
  fail "no undo copy logged for readme.txt"
grep -qF "Undo file written: $(data_path 'Update\Undo\13\user\maps\old.dat')" <(log_body 13) ||
  fail "no undo copy logged for old.dat"
cmp "$DATA/Update/Undo/11/user/readme.txt" <(printf 'readme 10') || fail "the undo copy of readme.txt differs"
cmp "$DATA/Update/Undo/13/user/maps/old.dat" <(printf 'old map') || fail "the undo copy of old.dat differs"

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
