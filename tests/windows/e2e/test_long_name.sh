#!/usr/bin/env bash
# An update with a name of thousands of characters, words and one long
# unbroken word with a Latin-1 letter, on Windows: the window hands such a
# text to its edit control in pieces, yet holds it exactly; the log's header
# and Update.ini record it byte for byte.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin long_name

words=$(for i in $(seq 150); do printf 'word%s ' "$i"; done)
long_word=$(head -c 3000 /dev/zero | tr '\0' 'x')
name_latin1="Update 11 ${words}f"$'\xfc'"r ${long_word} end"
name_utf8=$(printf '%s' "$name_latin1" | iconv -f LATIN1 -t UTF-8)

new_content
script '<update>' '<add><file>%usr%\readme.txt</file></add>' '</update>'
content_file user/readme.txt 'readme 11'
publish_update "$SERVER_ROOT" 11 "$name_latin1" update11.zip "$CONTENT"
win_sandbox_create "$SANDBOX" 10 'Update 10'

updater_run update.exe

expect_window_text "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: 10
Last conducted update:
Update 10

Available updates:
$name_utf8         size: 0.00 MB

Downloading update \"$name_utf8\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual."

[[ $(sed -n 5p "$DATA/Update/Logs/11.txt") == "|  Version  : $name_latin1"$'\r' ]] || fail "the log's header does not name the update"
cmp <(printf 'version=11\r\ntextindex=1\r\ntext=%s\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$name_latin1" "$NGINX_PORT") \
  "$DATA/Update/Update.ini" || fail "Update.ini does not record the name"
note "a name of ${#name_latin1} characters shown, logged and recorded whole"
