#!/usr/bin/env bash
# An updater built with a signing key (update_signed.exe, the build's test key):
# an unsigned list is refused with nothing installed; a signed list with three
# updates installs; a package swapped on the server for another listed one, or
# altered by one byte, is refused and nothing of it is extracted; a tampered
# package left from a former run is fetched again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/signed_lib.sh"

signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
[[ -x $signed_exe ]] || fail "update_signed.exe was not built (minisign missing at configure time?)"
run_begin signed_run
SUPPORT_ADDRESS=support@tombal.example

sandbox_create "$SANDBOX" "$signed_exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

signed_run_stages
