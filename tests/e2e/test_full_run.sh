#!/usr/bin/env bash
# The whole product: three updates listed newest first over installed version 10
# are installed oldest first by the real update.exe (launcher, then working copy)
# against nginx on loopback; the window, Update.ini, the logs and the product
# folders end exactly as the scripts say.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin full_run

new_content
script '<update>' '<add><folder>%usr%\maps</folder></add>' '<add><file>%usr%\maps\town.dat</file></add>' \
  '<replace><file>%usr%\readme.txt</file></replace>' '</update>'
content_file user/maps/town.dat 'town map 11'
content_file user/readme.txt 'readme 11'
publish_update "$SERVER_ROOT" 11 'Update 11 - maps' update11.zip "$CONTENT"

new_content
script '<update>' '<add><folder>%sys%\tools</folder></add>' '<add><file>%sys%\tools\setup.exe</file></add>' \
  '<execute><file>%sys%\tools\setup.exe /quiet "/name=two words"</file></execute>' '</update>'
content_file system/tools/setup.exe $'#!/bin/sh\nprintf "%s\\n" "$@" > "$(dirname "$0")/setup.log"\nsleep 0.5\n' 0755
publish_update "$SERVER_ROOT" 12 'Update 12 - tools' update12.zip "$CONTENT"

new_content
script '<update>' '<remove><file>%usr%\maps\old.dat</file></remove>' '<remove><folder>%usr%\obsolete</folder></remove>' \
  '<version>13</version>' '</update>'
publish_update "$SERVER_ROOT" 13 'Update 13 - clean-up' update13.zip "$CONTENT"

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'TOMBAL 5.05'
mkdir -p "$DATA/maps" "$DATA/obsolete"
printf 'old map' >"$DATA/maps/old.dat"
printf 'readme 10' >"$DATA/readme.txt"

updater_run update.exe

expect_text "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: 10
Last conducted update:
TOMBAL 5.05

Available updates:
Update 11 - maps         size: 0.00 MB
Update 12 - tools         size: 0.00 MB
Update 13 - clean-up         size: 0.00 MB

Downloading update \"Update 11 - maps\" ... ok
Processing update ... ok

Downloading update \"Update 12 - tools\" ... ok
Processing update ...
Execution of:
$PRG/tools\\setup.exe /quiet \"/name=two words\"
 ...  ok

Downloading update \"Update 13 - clean-up\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "$WINDOW_TEXT" "the window's report"

cmp <(printf 'version=13\r\ntextindex=1\r\ntext=Update 13 - clean-up\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$NGINX_PORT") \
  "$DATA/Update/Update.ini" || fail "Update.ini is not as expected"

for version in 11 12 13; do
  header=$(head -n 9 "$DATA/Update/Logs/$version.txt")
  [[ $header == $'+-----------------------------------------------\r\n|  *** Update Log ***\r\n|  Online update version: 1.3\r\n|  Module   : TOMBAL\r\n|  Version  : Update '$version* ]] ||
    fail "log $version has a wrong header: $header"
  grep -qE $'^\\|  Date/Time: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r$' \
    "$DATA/Update/Logs/$version.txt" || fail "log $version has no date line"
  grep -qE $'^\\|  OS       : [0-9]+\\.[0-9]+\r$' "$DATA/Update/Logs/$version.txt" || fail "log $version has no OS line"
done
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
Dest: $PRG/tools\\setup.exe
File written (update data)
Step processing ok

Step data:
=> execute -> file -> %sys%\\tools\\setup.exe /quiet \"/name=two words\"
Target   : $PRG/tools\\setup.exe
Parameter: /quiet \"/name=two words\"
Result   : 1 42
Step processing ok

Updating configuration data
Update installed successfully." "$(log_body 12)" "the log of update 12"
grep -q "^Undo file written: $DATA/Update\\\\Undo\\\\11\\\\user\\\\readme.txt" <(log_body 11) || fail "no undo copy logged for readme.txt"
grep -q "^Undo file written: $DATA/Update\\\\Undo\\\\13\\\\user\\\\maps\\\\old.dat" <(log_body 13) || fail "no undo copy logged for old.dat"

expect_text "./maps d 755
./maps/town.dat f 644 $(printf 'town map 11' | md5sum | cut -c1-32)
./readme.txt f 644 $(printf 'readme 11' | md5sum | cut -c1-32)" \
  "$(tree_listing "$DATA" | grep -v -e '^./Update' -e '^./TOMBAL.INI')" "the data folder"
[[ $(tree_listing "$PRG" | cut -d' ' -f1-3 | tr '\n' ' ') == "./tools d 755 ./tools/setup.exe f 755 ./tools/setup.log f 644 ./update.exe f 755 ./update_.exe f 755 " ]] ||
  fail "the program folder is not as expected: $(tree_listing "$PRG")"
expect_text $'/quiet\n/name=two words' "$(cat "$PRG/tools/setup.log")" "the setup program's arguments"
cmp "$DATA/Update/Undo/11/user/readme.txt" <(printf 'readme 10') || fail "the undo copy of readme.txt differs"
note "three updates installed oldest first"
