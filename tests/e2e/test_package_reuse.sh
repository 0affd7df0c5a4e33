#!/usr/bin/env bash
# A package of the listed size left by a former run is used without asking the
# server; a package of another size is fetched again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin package_reuse

for version in 11 12; do
  new_content
  script "<add><file>%usr%\\u$version.txt</file></add>"
  content_file "user/u$version.txt" "update $version"
  publish_update "$SERVER_ROOT" "$version" "Update $version" "update$version.zip" "$CONTENT"
done

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"
mkdir -p "$DATA/Update/Packages"
cp "$SERVER_ROOT/autoupdate/updates/update11.zip" "$DATA/Update/Packages/"
printf 'a package cut off by a former run' >"$DATA/Update/Packages/update12.zip"

updater_run update_.exe

[[ $(requests_for /autoupdate/version_list.vmq) == 1 ]] || fail "the version list was not fetched once"
[[ $(requests_for /autoupdate/updates/update11.zip) == 0 ]] || fail "the package of the listed size was fetched again"
[[ $(requests_for /autoupdate/updates/update12.zip) == 1 ]] || fail "the package of another size was not fetched again"
cmp "$DATA/Update/Packages/update12.zip" "$SERVER_ROOT/autoupdate/updates/update12.zip" || fail "update12.zip was not replaced"
[[ $(cat "$DATA/u11.txt") == 'update 11' && $(cat "$DATA/u12.txt") == 'update 12' ]] || fail "the updates are not installed"
expect_text "Update package already exists:
------------------------------
File  : $DATA/Update\\Packages\\update11.zip" "$(log_body 11 | head -n 3)" "the start of the log of update 11"
[[ $(log_body 12 | head -n 1) == 'Downloading update package:' ]] || fail "the log of update 12 does not tell the download"
[[ $WINDOW_TEXT == *$'Downloading update "Update 11" ... ok\nProcessing update ... ok\n\nDownloading update "Update 12" ... ok\nProcessing update ... ok'* ]] ||
  fail "the window does not report both updates: $WINDOW_TEXT"
