# shellcheck shell=bash
# The vendor's recipe (update-publish pack, add and check, minisign -S) run
# against the updater built with the test key, shared by the Linux and the
# Windows end-to-end tests. Source after updater_lib.sh (Windows: wine_lib.sh);
# the test defines
#   run_publish ARGUMENT...  its target's update-publish (messages to $E2E_TMP/publish.err)
#   publish_path PATH        PATH as that program takes it
# and has a sandbox with update_signed.exe as update_.exe.

publish_begin() {
  PUBLISH_KEY=$TOMBAL_BUILD_DIR/test-signing-key
  PUBLISHED=$SERVER_ROOT/autoupdate/updates
  PUBLISHED_LIST=$SERVER_ROOT/autoupdate/version_list.vmq
  mkdir -p "$PUBLISHED"
}

publish_check() {
  run_publish check --list "$(publish_path "$PUBLISHED_LIST")" --packages "$(publish_path "$PUBLISHED")" \
    --key "$(publish_path "$PUBLISH_KEY/minisign.pub")" >/dev/null
}

# publish_pack_and_add VERSION NAME PACKAGE: packs $CONTENT and lists it.
publish_pack_and_add() {
  run_publish pack --from "$(publish_path "$CONTENT")" -o "$(publish_path "$PUBLISHED/$3")" >/dev/null ||
    fail "pack failed: $(cat "$E2E_TMP/publish.err")"
  unzip -tq "$PUBLISHED/$3" >/dev/null || fail "Info-ZIP finds the package broken"
  run_publish add --list "$(publish_path "$PUBLISHED_LIST")" --version "$1" --name "$2" \
    --package "$(publish_path "$PUBLISHED/$3")" >/dev/null || fail "add failed: $(cat "$E2E_TMP/publish.err")"
}

publish_sign() { minisign -S -s "$PUBLISH_KEY/minisign.key" -m "$PUBLISHED_LIST" >/dev/null; }

publish_first_update() {
  note "update 11: packed, listed in a new 8-bit list, signed, checked, installed"
  new_content
  script '<add><folder>%sys%\tools</folder></add>' '<add><file>%sys%\tools\setup.sh</file></add>' \
    '<add><file>%usr%\u11.txt</file></add>'
  content_file system/tools/setup.sh $'#!/bin/sh\nexit 0\n' 0750
  content_file user/u11.txt 'update 11'
  publish_pack_and_add 11 'Update 11' u11.zip
  [[ $(head -c 8 "$PUBLISHED_LIST") == '<update>' ]] || fail "the new list is not 8-bit text"
  grep -q "<sha256>$(sha256sum <"$PUBLISHED/u11.zip" | cut -c1-64)" "$PUBLISHED_LIST" ||
    fail "the list does not give the package's SHA-256"
  publish_sign
  publish_check || fail "check refuses a good publication: $(cat "$E2E_TMP/publish.err")"
  UPDATER_SHOT=publish-11 updater_run update_.exe
  [[ $WINDOW_TEXT == *$'Downloading update "Update 11" ... ok\nProcessing update ... ok\n'* ]] ||
    fail "update 11 was not installed: $WINDOW_TEXT"
  [[ $(cat "$DATA/u11.txt") == 'update 11' && $(cat "$PRG/tools/setup.sh") == $'#!/bin/sh\nexit 0' ]] ||
    fail "update 11's files are wrong"
}

publish_utf16_update() {
  note "update 12: added to a UTF-16 list, which stays UTF-16"
  printf '\xff\xfe' >"$PUBLISHED_LIST.utf16"
  iconv -f UTF-8 -t UTF-16LE <"$PUBLISHED_LIST" >>"$PUBLISHED_LIST.utf16"
  mv "$PUBLISHED_LIST.utf16" "$PUBLISHED_LIST"
  new_content
  script '<add><file>%usr%\u12.txt</file></add>'
  content_file user/u12.txt 'update 12'
  publish_pack_and_add 12 'Kartenpaket Köln' u12.zip
  [[ $(head -c 2 "$PUBLISHED_LIST" | od -An -tx1 | tr -d ' ') == fffe ]] || fail "the list lost its byte order mark"
  iconv -f UTF-16 -t UTF-8 <"$PUBLISHED_LIST" | grep -q '<name>Kartenpaket Köln' || fail "the new entry is not in the list"
  publish_sign
  publish_check || fail "check refuses the UTF-16 publication: $(cat "$E2E_TMP/publish.err")"

  note "check refuses a package changed after listing"
  cp "$PUBLISHED/u12.zip" "$E2E_TMP/u12.zip"
  printf 'X' >>"$PUBLISHED/u12.zip"
  : >"$E2E_TMP/publish.err"
  publish_check && fail "check approves a changed package"
  grep -q 'update 12 .*listed size' "$E2E_TMP/publish.err" || fail "check does not name the problem: $(cat "$E2E_TMP/publish.err")"
  cp "$E2E_TMP/u12.zip" "$PUBLISHED/u12.zip"

  UPDATER_SHOT=publish-12 updater_run update_.exe
  [[ $WINDOW_TEXT == *$'Kartenpaket Köln         size: 0.00 MB\n'* ]] || fail "the UTF-16 name is not shown: $WINDOW_TEXT"
  [[ $(cat "$DATA/u12.txt") == 'update 12' ]] || fail "update 12 was not installed"
  [[ $(grep -c '^version=12' "$DATA/Update/Update.ini") == 1 ]] || fail "Update.ini does not name update 12"
}
