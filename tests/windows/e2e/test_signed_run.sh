#!/usr/bin/env bash
# The Windows updater built with a signing key (update_signed.exe, the build's
# test key) under Wine: an unsigned list is refused with nothing installed; a
# signed list with three updates installs; a package swapped on the server for
# another listed one, or altered by one byte, is refused and nothing of it is
# extracted; a tampered package left from a former run is fetched again.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source "$E2E_LIB/signed_lib.sh"

signed_exe=$TOMBAL_BUILD_DIR/update_signed.exe
[[ -f $signed_exe ]] || fail "update_signed.exe was not built (minisign missing at configure time?)"
wine_run_begin signed_run
SUPPORT_ADDRESS=$(support_address)

UPDATER_EXE=$signed_exe win_sandbox_create "$SANDBOX" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

signed_run_stages
note "passed"
