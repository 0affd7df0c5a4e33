#!/usr/bin/env bash
# The vendor's recipe with the Windows update-publish.exe under Wine: it packs
# a folder (Info-ZIP accepts the package), lists the package in a new 8-bit
# list and later in a UTF-16 list under a name beyond ASCII, minisign signs,
# check approves (and refuses a package changed afterwards), and the Windows
# updater built with the key installs both.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/publish_lib.sh"

publish=$TOMBAL_BUILD_DIR/update-publish.exe
signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
[[ -f $publish && -f $signed_exe ]] || fail "update-publish.exe or update_signed.exe was not built"
wine_run_begin publish
run_publish() { "$WINE" "$publish" "$@" 2>>"$E2E_TMP/publish.err"; }
publish_path() { winpath "$1"; }
publish_begin

UPDATER_EXE=$signed_exe win_sandbox_create "$SANDBOX" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

publish_first_update
publish_utf16_update
note "passed"
