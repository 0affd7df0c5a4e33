#!/usr/bin/env bash
# The vendor's recipe end to end: update-publish packs a folder, lists the
# package in an 8-bit list and later in a UTF-16 list, minisign signs, check
# approves (and refuses a package changed afterwards), and the real updater
# built with the key installs both updates, keeping a program's Unix mode.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/publish_lib.sh"

publish=$TOMBAL_BUILD_DIR/update-publish
signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
[[ -x $publish && -x $signed_exe ]] || fail "update-publish or update_signed.exe was not built"
run_begin publish
run_publish() { "$publish" "$@" 2>>"$E2E_TMP/publish.err"; }
publish_path() { printf '%s' "$1"; }
publish_begin

sandbox_create "$SANDBOX" "$signed_exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

publish_first_update
[[ $(stat -c %a "$PRG/tools/setup.sh") == 750 ]] || fail "the program's Unix mode was not kept"
publish_utf16_update
