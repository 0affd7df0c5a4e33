#!/usr/bin/env bash
# Packages that cannot be used fail before any step and change nothing: a
# package cut off in transfer (shorter than listed, so it is fetched again next
# time), and a script with a tag where a value belongs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin broken_packages

new_content
script '<add><file>%usr%\u11.txt</file></add>'
content_file user/u11.txt 'update 11'
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"
full=$SERVER_ROOT/autoupdate/updates/update11.zip
cp "$full" "$E2E_TMP/update11.zip"
head -c 40 "$E2E_TMP/update11.zip" >"$full"

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"
before=$(tree_listing "$DATA" | grep -v '^./Update')

note "a package cut off in transfer"
updater_run update_.exe
[[ $WINDOW_TEXT == *$'Processing update ... failed\nError: Couldn\'t open update package.\n\nUpdate aborted.'* ]] ||
  fail "the window does not report the unreadable package: $WINDOW_TEXT"
[[ $(log_body 11) == *$'Extracting update script\n'*$'Retry extractZippedFile\nError: Update package is not readable.\nUpdate aborted!' ]] ||
  fail "the log does not report the unreadable package: $(log_body 11)"
expect_text "$before" "$(tree_listing "$DATA" | grep -v '^./Update')" "the data folder"

note "the next run fetches it again, now whole"
cp "$E2E_TMP/update11.zip" "$full"
updater_run update_.exe
[[ $(requests_for /autoupdate/updates/update11.zip) == 2 ]] || fail "the cut-off package was not fetched again"
[[ $(cat "$DATA/u11.txt") == 'update 11' ]] || fail "update 11 was not installed"

note "a script with a tag where a value belongs"
new_content
script '<add><file>%usr%\u12.txt</file></add>' '<add><file><name>x</name></file></add>'
content_file user/u12.txt 'update 12'
publish_update "$SERVER_ROOT" 12 'Update 12' update12.zip "$CONTENT"
updater_run update_.exe
[[ $WINDOW_TEXT == *$'Processing update ... failed\nError: Script file not readable.\n\nUpdate aborted.'* ]] ||
  fail "the window does not report the broken script: $WINDOW_TEXT"
[[ $(log_body 12) == *$'Extraction ok\nError: Scriptfile is corrupted or contains errors. Code: 15\nUpdate aborted!' ]] ||
  fail "the log does not report code 15: $(log_body 12)"
[[ $(log_body 12) != *'Step data'* && ! -e $DATA/u12.txt ]] || fail "a step ran"
