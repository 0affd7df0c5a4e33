#!/usr/bin/env bash
# The vendor's recipe end to end: update-publish packs a folder, lists the
# package in an 8-bit list and later in a UTF-16 list, minisign signs, check
# approves (and refuses a package changed afterwards), and the real updater
# built with the key installs both updates, keeping a program's Unix mode.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

publish=$TOMBAL_BUILD_DIR/update-publish
signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
key=$TOMBAL_BUILD_DIR/test-signing-key
[[ -x $publish && -x $signed_exe ]] || fail "update-publish or update_signed.exe was not built"
run_begin publish
updates=$SERVER_ROOT/autoupdate/updates
list=$SERVER_ROOT/autoupdate/version_list.vmq
mkdir -p "$updates"

sandbox_create "$SANDBOX" "$signed_exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

note "update 11: packed, listed in a new 8-bit list, signed, checked, installed"
new_content
script '<add><folder>%sys%\tools</folder></add>' '<add><file>%sys%\tools\setup.sh</file></add>' \
  '<add><file>%usr%\u11.txt</file></add>'
content_file system/tools/setup.sh $'#!/bin/sh\nexit 0\n' 0750
content_file user/u11.txt 'update 11'
"$publish" pack --from "$CONTENT" -o "$updates/u11.zip" >/dev/null
unzip -tq "$updates/u11.zip" >/dev/null || fail "Info-ZIP finds the package broken"
"$publish" add --list "$list" --version 11 --name 'Update 11' --package "$updates/u11.zip" >/dev/null
[[ $(head -c 8 "$list") == '<update>' ]] || fail "the new list is not 8-bit text"
minisign -S -s "$key/minisign.key" -m "$list" >/dev/null
"$publish" check --list "$list" --packages "$updates" --key "$key/minisign.pub" >/dev/null ||
  fail "check refuses a good publication"
updater_run update_.exe
[[ $WINDOW_TEXT == *$'Downloading update "Update 11" ... ok\nProcessing update ... ok\n'* ]] ||
  fail "update 11 was not installed: $WINDOW_TEXT"
[[ $(cat "$DATA/u11.txt") == 'update 11' && $(stat -c %a "$PRG/tools/setup.sh") == 750 ]] ||
  fail "update 11's files or the program's mode are wrong"

note "update 12: added to a UTF-16 list, which stays UTF-16"
printf '\xff\xfe' >"$list.utf16"
iconv -f UTF-8 -t UTF-16LE <"$list" >>"$list.utf16"
mv "$list.utf16" "$list"
new_content
script '<add><file>%usr%\u12.txt</file></add>'
content_file user/u12.txt 'update 12'
"$publish" pack --from "$CONTENT" -o "$updates/u12.zip" >/dev/null
"$publish" add --list "$list" --version 12 --name 'Kartenpaket Köln' --package "$updates/u12.zip" >/dev/null
[[ $(head -c 2 "$list" | od -An -tx1 | tr -d ' ') == fffe ]] || fail "the list lost its byte order mark"
iconv -f UTF-16 -t UTF-8 <"$list" | grep -q '<name>Kartenpaket Köln' || fail "the new entry is not in the list"
minisign -S -s "$key/minisign.key" -m "$list" >/dev/null
"$publish" check --list "$list" --packages "$updates" --key "$key/minisign.pub" >/dev/null ||
  fail "check refuses the UTF-16 publication"

note "check refuses a package changed after listing"
cp "$updates/u12.zip" "$E2E_TMP/u12.zip"
printf 'X' >>"$updates/u12.zip"
if "$publish" check --list "$list" --packages "$updates" --key "$key/minisign.pub" 2>"$E2E_TMP/check.err"; then
  fail "check approves a changed package"
fi
grep -q 'update 12 .*listed size' "$E2E_TMP/check.err" || fail "check does not name the problem: $(cat "$E2E_TMP/check.err")"
cp "$E2E_TMP/u12.zip" "$updates/u12.zip"

updater_run update_.exe
[[ $WINDOW_TEXT == *$'Kartenpaket Köln         size: 0.00 MB\n'* ]] || fail "the UTF-16 name is not shown: $WINDOW_TEXT"
[[ $(cat "$DATA/u12.txt") == 'update 12' ]] || fail "update 12 was not installed"
[[ $(grep -c '^version=12' "$DATA/Update/Update.ini") == 1 ]] || fail "Update.ini does not name update 12"
