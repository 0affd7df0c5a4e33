# shellcheck shell=bash
# The stages of a run of an updater built with the build's test signing key
# (update_signed.exe), shared by the Linux and the Windows end-to-end tests.
# Source after updater_lib.sh (Windows: wine_lib.sh); expects a sandbox with the
# signed updater as update_.exe, $SERVER_ROOT, $DATA and $SUPPORT_ADDRESS.

SIGNING_DIR=$TOMBAL_BUILD_DIR/test-signing-key

# publish_three: updates 11 to 13, each adding one file, listed without signing.
publish_three() {
  local version
  for version in 11 12 13; do
    new_content
    script "<add><file>%usr%\\u$version.txt</file></add>"
    content_file "user/u$version.txt" "update $version"
    publish_update "$SERVER_ROOT" "$version" "Update $version" "update$version.zip" "$CONTENT"
  done
}

signed_unsigned_list_is_refused() {
  note "an unsigned list is not trusted"
  local ini_before
  ini_before=$(cat "$DATA/Update/Update.ini")
  publish_three
  UPDATER_SHOT=unsigned-list updater_run update_.exe
  expect_text "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... failed
Error: Update information could not be verified.

Update aborted.
Press 'Quit' and contact $SUPPORT_ADDRESS" "$WINDOW_TEXT" "the report of an unsigned list"
  [[ $(requests_for /autoupdate/version_list.vmq.minisig) == 1 ]] || fail "the signature was not asked for"
  [[ $(requests_for /autoupdate/updates/) == 0 ]] || fail "a package was fetched from an unverified list"
  [[ $(cat "$DATA/Update/Update.ini") == "$ini_before" && ! -e $DATA/u11.txt ]] || fail "something changed"
}

# From here on every list is signed with the test key as it is written.
signed_list_installs_three() {
  note "a signed list with three updates installs"
  export SANDBOX_SIGNING_KEY=$SIGNING_DIR/minisign.key
  write_version_list "$SERVER_ROOT"
  minisign -V -p "$SIGNING_DIR/minisign.pub" -m "$SERVER_ROOT/autoupdate/version_list.vmq" >/dev/null ||
    fail "minisign does not verify its own signature"
  UPDATER_SHOT=signed-three updater_run update_.exe
  [[ $WINDOW_TEXT == *$'Checking available updates ... ok\n'* && $WINDOW_TEXT == *$'\nUpdate successfull.\n'* ]] ||
    fail "the signed run did not succeed: $WINDOW_TEXT"
  local version
  for version in 11 12 13; do
    [[ $(cat "$DATA/u$version.txt") == "update $version" ]] || fail "update $version was not installed"
  done
  [[ $(grep -c '^version=13' "$DATA/Update/Update.ini") == 1 ]] || fail "Update.ini does not name update 13"
  cmp -s "$DATA/Update/version_list.vmq.minisig" "$SERVER_ROOT/autoupdate/version_list.vmq.minisig" ||
    fail "the signature's local copy differs from the server's"
}

# expect_refused VERSION WHAT: the run stops at VERSION's package, which is
# deleted, nothing of it is extracted, and Update.ini still names 13.
expect_refused() {
  local version=$1 what=$2
  [[ $WINDOW_TEXT == *"Downloading update \"Update $version\" ... failed

Error: The following update couldn't be installed:
Update $version

Update aborted."* ]] || fail "$what: the window does not report the refused package: $WINDOW_TEXT"
  [[ $(log_body "$version") == *$'Error: Update package failed verification.\nExpected size   : '* ]] ||
    fail "$what: the log does not report the failed check: $(log_body "$version")"
  [[ ! -e $DATA/Update/Packages/update$version.zip && ! -e $DATA/Update/Packages/update$version.zip.tmp ]] ||
    fail "$what: the refused package was kept"
  [[ ! -e $DATA/Update/update_script.vmq || $(cat "$DATA/Update/update_script.vmq") != *"u$version.txt"* ]] ||
    fail "$what: the script was extracted"
  [[ ! -e $DATA/u$version.txt && ! -e $DATA/swapped.txt ]] || fail "$what: a file of the package was installed"
  [[ $(grep -c '^version=13' "$DATA/Update/Update.ini") == 1 ]] || fail "$what: Update.ini changed"
}

# Update 14, its good package kept as $E2E_TMP/update14.zip.
publish_fourteen() {
  new_content
  script '<add><file>%usr%\u14.txt</file></add>'
  # Longer than the package swapped in for it, which must not end at the listed size first.
  content_file user/u14.txt 'update 14: maps of the harbour, the station and two bridges'
  publish_update "$SERVER_ROOT" 14 'Update 14' update14.zip "$CONTENT"
  cp "$SERVER_ROOT/autoupdate/updates/update14.zip" "$E2E_TMP/update14.zip"
}

signed_swapped_package_is_refused() {
  note "a package swapped on the server for another listed package is refused"
  new_content
  script '<add><file>%usr%\swapped.txt</file></add>'
  content_file user/swapped.txt 'swapped'
  publish_update "$SERVER_ROOT" 9 'Update 9' update9.zip "$CONTENT"
  (($(stat -c %s "$SERVER_ROOT/autoupdate/updates/update9.zip") < $(stat -c %s "$E2E_TMP/update14.zip"))) ||
    fail "the swapped-in package is not the smaller one"
  cp "$SERVER_ROOT/autoupdate/updates/update9.zip" "$SERVER_ROOT/autoupdate/updates/update14.zip"
  UPDATER_SHOT=swapped-package updater_run update_.exe
  expect_refused 14 "swapped package"
}

# alter_byte FILE: one byte in the middle of FILE becomes an X.
alter_byte() {
  printf 'X' | dd of="$1" bs=1 seek=$(($(stat -c %s "$1") / 2)) conv=notrunc status=none
}

signed_altered_package_is_refused() {
  note "a package altered by one byte is refused"
  cp "$E2E_TMP/update14.zip" "$SERVER_ROOT/autoupdate/updates/update14.zip"
  alter_byte "$SERVER_ROOT/autoupdate/updates/update14.zip"
  cmp -s "$E2E_TMP/update14.zip" "$SERVER_ROOT/autoupdate/updates/update14.zip" && fail "the byte was not altered"
  UPDATER_SHOT=altered-package updater_run update_.exe
  expect_refused 14 "altered package"
}

signed_tampered_leftover_is_fetched_again() {
  note "a tampered package left from a former run is fetched again"
  cp "$E2E_TMP/update14.zip" "$SERVER_ROOT/autoupdate/updates/update14.zip"
  cp "$SERVER_ROOT/autoupdate/updates/update14.zip" "$DATA/Update/Packages/update14.zip"
  alter_byte "$DATA/Update/Packages/update14.zip"
  local requests_before
  requests_before=$(requests_for /autoupdate/updates/update14.zip)
  UPDATER_SHOT=tampered-leftover updater_run update_.exe
  [[ $(requests_for /autoupdate/updates/update14.zip) == $((requests_before + 1)) ]] ||
    fail "the tampered leftover was not fetched again"
  [[ $(cat "$DATA/u14.txt") == 'update 14: maps of the harbour, the station and two bridges' ]] ||
    fail "update 14 was not installed"
  cmp -s "$DATA/Update/Packages/update14.zip" "$E2E_TMP/update14.zip" || fail "the kept package is not the good one"
}

# Every stage above, in order.
signed_run_stages() {
  signed_unsigned_list_is_refused
  signed_list_installs_three
  publish_fourteen
  signed_swapped_package_is_refused
  signed_altered_package_is_refused
  signed_tampered_leftover_is_fetched_again
}
