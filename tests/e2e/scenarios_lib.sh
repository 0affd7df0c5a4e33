# shellcheck shell=bash
# Runs that the Linux and the Windows end-to-end tests both make: what each
# publishes, and the reports, logs and files it must end with. The test makes
# the sandbox, starts the updater and checks what only its target has (Unix
# modes, the Windows window's controls). Source after updater_lib.sh (Windows:
# wine_lib.sh, whose prg_path, data_path and expect_report take Windows' forms).

# German: update 11 over 10, the whole run in German.
german_publish() {
  new_content
  script '<add><file>%usr%\karte.dat</file></add>'
  content_file user/karte.dat 'Karte'
  publish_update "$SERVER_ROOT" 11 'Update 11 - Karte' update11.zip "$CONTENT"
}

german_expect() {
  expect_report "Online Update Version: 1.3
Der Update Vorgang wird vorbereitet ...
Rufe Informationen vom Update Server ab ... ok
Prüfe verfügbare Updates ... ok

Aktuell installierte Version: 10
Zuletzt durchgeführtes Update:
Update 10

Verfügbare Updates:
Update 11 - Karte         Größe: 0.00 MB

Lade Update \"Update 11 - Karte\" herunter ... ok
Führe Update durch ... ok

Das Update wurde erfolgreich durchgeführt.
Drücken Sie auf 'Beenden' und starten Sie TOMBAL wie gewohnt." "the German report"
  grep -q $'^|  Online Update Version: 1.3\r$' "$DATA/Update/Logs/11.txt" || fail "the log header is not German"
  [[ $(cat "$DATA/karte.dat") == Karte ]] || fail "the update was not installed"
}

# The report of a run without updates whose insertion point was moved to the
# start after its first two lines (without the last line's end).
insertion_point_report() {
  printf '%s' "Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: 10
Last conducted update:
Update 10

Available updates:
None

Update successfull.
Press 'Quit' and start TOMBAL as usual.Online update version: 1.3
The update procedure is in preparation ..."
}

# Restart: update 11 replaces update.exe (the same program with a mark
# appended, kept as $E2E_TMP/new-update.exe) and asks for a restart; update 12
# is left for the new updater.
restart_publish() {
  new_content
  script '<replace><file>%sys%\update.exe</file></replace>' '<restart_update></restart_update>'
  mkdir -p "$CONTENT/system"
  cp "$TOMBAL_BUILD_DIR/update.exe" "$CONTENT/system/update.exe"
  printf 'NEW-UPDATER' >>"$CONTENT/system/update.exe"
  chmod 0755 "$CONTENT/system/update.exe"
  cp "$CONTENT/system/update.exe" "$E2E_TMP/new-update.exe"
  publish_update "$SERVER_ROOT" 11 'Update 11 - new updater' update11.zip "$CONTENT"

  new_content
  script '<add><file>%usr%\after-restart.txt</file></add>'
  content_file user/after-restart.txt 'installed by the new updater'
  publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"
}

# restart_expect_first_run_ended SECONDS FIRST_PID: the first working copy
# closed its window after the restart, with update 11 recorded and 12 not begun.
restart_expect_first_run_ended() {
  wait_until "$1" process_gone "$2" || fail "the first working copy did not close its window after the restart"
  [[ ! -e $DATA/after-restart.txt ]] || fail "the first working copy went on after the restart"
  grep -q $'^version=11\r$' "$DATA/Update/Update.ini" || fail "update 11 is not recorded before the restart"
  [[ $(tail -c 24 "$DATA/Update/Logs/11.txt") == $'\r\n\r\nRestart required ...' ]] ||
    fail "the log of update 11 does not end with the restart"
}

# After the new working copy's run: both programs are the new updater, update 12 is installed.
restart_expect_second_run() {
  cmp "$PRG/update.exe" "$E2E_TMP/new-update.exe" || fail "update.exe was not replaced"
  cmp "$PRG/update_.exe" "$E2E_TMP/new-update.exe" || fail "update_.exe was not renewed from the new update.exe"
  [[ $(cat "$DATA/after-restart.txt") == 'installed by the new updater' ]] || fail "update 12 was not installed"
  grep -q $'^version=12\r$' "$DATA/Update/Update.ini" || fail "update 12 is not recorded"
  expect_report "$(report_opening 11 'Update 11 - new updater')
Update 12         size: 0.00 MB

Downloading update \"Update 12\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "the restarted updater's report"
}

# Rollback: update 11 adds a map; update 12 adds, replaces and removes files
# and folders, then fails at its last step until rollback_publish_second is
# given a good one.
rollback_publish() {
  new_content
  script '<add><file>%usr%\maps\extra.dat</file></add>'
  content_file user/maps/extra.dat 'extra map'
  publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"
  # The last step's path is too short to be a product path: it fails before changing anything.
  rollback_publish_second '<add><file>%usr%\x</file></add>'
}

# rollback_publish_second LAST_STEP: update 12 with that last step.
rollback_publish_second() {
  new_content
  script '<update>' '<add><folder>%usr%\newdir</folder></add>' '<add><file>%usr%\newdir\a.dat</file></add>' \
    '<replace><file>%usr%\config\settings.dat</file></replace>' '<remove><file>%usr%\maps\old.dat</file></remove>' \
    '<replace><file>%sys%\bin\engine.bin</file></replace>' "$1" '</update>'
  content_file user/newdir/a.dat 'new a'
  content_file user/config/settings.dat 'settings 12' 0644
  content_file system/bin/engine.bin 'engine 12' 0700
  sed -i '/\tupdate12.zip$/d' "$SERVER_ROOT/autoupdate/.entries"
  publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"
}

# rollback_expect_rolled_back BEFORE AFTER EXTRA_LINE: the report and the logs
# of the failed update 12, update 11 recorded; the product listing AFTER is
# BEFORE plus update 11's map (EXTRA_LINE, its listing line).
rollback_expect_rolled_back() {
  expect_text "Downloading update \"Update 12\" ... ok
Processing update ... failed
Error: Configuration file damaged.

Trying to recover the old state ... ok

Update aborted.
Press 'Quit' and contact $(support_address)" "$(printf '%s\n' "$WINDOW_TEXT" | tail -n 8)" "the end of the report"
  grep -q $'^version=11\r$' "$DATA/Update/Update.ini" || fail "update 11 is not recorded"
  grep -q $'^text=Update 11\r$' "$DATA/Update/Update.ini" || fail "update 11's name is not recorded"
  expect_text "$(printf '%s\n%s\n' "$1" "$3" | LC_ALL=C sort)" "$(printf '%s\n' "$2" | LC_ALL=C sort)" \
    "the product after the rollback"
  local log
  log=$(log_body 12)
  [[ $log == *"Rollback required and starting at the last step"* ]] || fail "no rollback line in the log"
  [[ $log == *$'Rollback successful\n\nUpdate aborted!' ]] || fail "the log of update 12 does not end as expected"
}

# A later run with update 12's last step fixed installs it.
rollback_fixed_run() {
  note "a later run with a fixed package"
  rollback_publish_second '<version>12</version>'
  updater_run update_.exe
  grep -q $'^version=12\r$' "$DATA/Update/Update.ini" || fail "update 12 is not recorded after the fix"
  [[ $(cat "$DATA/config/settings.dat") == 'settings 12' && ! -e $DATA/maps/old.dat && -f $DATA/newdir/a.dat ]] ||
    fail "the fixed update 12 is not installed"
  [[ $(cat "$PRG/bin/engine.bin") == 'engine 12' ]] || fail "engine.bin was not replaced"
}

# The whole product: updates 11 (maps), 12 (a setup program from SETUP_SOURCE
# that records its arguments in setup.log beside itself, and runs it) and 13
# (clean-up) over version 10 'TOMBAL 5.05' with an old map, a readme and an
# obsolete folder.
full_run_publish() {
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
  cp "$1" "$CONTENT/system/tools/setup.exe"
  chmod 0755 "$CONTENT/system/tools/setup.exe"
  publish_update "$SERVER_ROOT" 12 'Update 12 - tools' update12.zip "$CONTENT"

  new_content
  script '<update>' '<remove><file>%usr%\maps\old.dat</file></remove>' '<remove><folder>%usr%\obsolete</folder></remove>' \
    '<version>13</version>' '</update>'
  publish_update "$SERVER_ROOT" 13 'Update 13 - clean-up' update13.zip "$CONTENT"
}

full_run_prepare_product() {
  mkdir -p "$DATA/maps" "$DATA/obsolete"
  printf 'old map' >"$DATA/maps/old.dat"
  printf 'readme 10' >"$DATA/readme.txt"
}

# full_run_expect OS_PATTERN START_RESULT: the report, Update.ini, the logs
# (their OS line matching OS_PATTERN, the setup program's start logged with
# START_RESULT) and the undo copies.
full_run_expect() {
  local setup megabytes_12 version header
  setup=$(prg_path 'tools\setup.exe')
  megabytes_12=$(awk -v bytes="$(stat -c %s "$SERVER_ROOT/autoupdate/updates/update12.zip")" 'BEGIN { printf "%.2f", bytes / 1048576 }')
  expect_report "$(report_opening 10 'TOMBAL 5.05')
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
Press 'Quit' and start TOMBAL as usual." "the window's report"

  cmp <(printf 'version=13\r\ntextindex=1\r\ntext=Update 13 - clean-up\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$NGINX_PORT") \
    "$DATA/Update/Update.ini" || fail "Update.ini is not as expected"

  for version in 11 12 13; do
    header=$(head -n 9 "$DATA/Update/Logs/$version.txt")
    [[ $header == $'+-----------------------------------------------\r\n|  *** Update Log ***\r\n|  Online update version: 1.3\r\n|  Module   : TOMBAL\r\n|  Version  : Update '$version* ]] ||
      fail "log $version has a wrong header: $header"
    grep -qE $'^\\|  Date/Time: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r$' \
      "$DATA/Update/Logs/$version.txt" || fail "log $version has no date line"
    grep -qE $'^\\|  OS       : '"$1"$'\r$' "$DATA/Update/Logs/$version.txt" || fail "log $version has no OS line matching $1"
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
Dest: $setup
File written (update data)
Step processing ok

Step data:
=> execute -> file -> %sys%\\tools\\setup.exe /quiet \"/name=two words\"
Target   : $setup
Parameter: /quiet \"/name=two words\"
Result   : 1 $2
Step processing ok

Updating configuration data
Update installed successfully." "$(log_body 12)" "the log of update 12"
  grep -qxF "Undo file written: $(data_path 'Update\Undo\11\user\readme.txt')" <(log_body 11) ||
    fail "no undo copy logged for readme.txt"
  grep -qxF "Undo file written: $(data_path 'Update\Undo\13\user\maps\old.dat')" <(log_body 13) ||
    fail "no undo copy logged for old.dat"
  cmp "$DATA/Update/Undo/11/user/readme.txt" <(printf 'readme 10') || fail "the undo copy of readme.txt differs"
  cmp "$DATA/Update/Undo/13/user/maps/old.dat" <(printf 'old map') || fail "the undo copy of old.dat differs"
  expect_text $'/quiet\n/name=two words' "$(cat "$PRG/tools/setup.log")" "the setup program's arguments"
}

# Long name: update 11 over 10, named with thousands of characters (words, a
# Latin-1 letter and an unbroken word of 3,000): the window hands such a text
# to its control in pieces, yet holds it exactly; the log's header and
# Update.ini record it byte for byte.
long_name_publish() {
  local words long_word
  words=$(for i in $(seq 150); do printf 'word%s ' "$i"; done)
  long_word=$(head -c 3000 /dev/zero | tr '\0' 'x')
  LONG_NAME="Update 11 ${words}f"$'\xfc'"r ${long_word} end"
  new_content
  script '<update>' '<add><file>%usr%\readme.txt</file></add>' '</update>'
  content_file user/readme.txt 'readme 11'
  publish_update "$SERVER_ROOT" 11 "$LONG_NAME" update11.zip "$CONTENT"
}

long_name_expect() {
  local shown
  shown=$(printf '%s' "$LONG_NAME" | iconv -f LATIN1 -t UTF-8)
  expect_report "$(report_opening 10 'Update 10')
$shown         size: 0.00 MB

Downloading update \"$shown\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "the report with the long name"
  [[ $(sed -n 5p "$DATA/Update/Logs/11.txt") == "|  Version  : $LONG_NAME"$'\r' ]] ||
    fail "the log's header does not name the update"
  cmp <(printf 'version=11\r\ntextindex=1\r\ntext=%s\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$LONG_NAME" "$NGINX_PORT") \
    "$DATA/Update/Update.ini" || fail "Update.ini does not record the name"
}
