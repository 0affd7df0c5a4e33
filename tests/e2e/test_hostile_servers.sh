#!/usr/bin/env bash
# Servers and lists that try to harm the installation: a package name with CR LF
# that would add a header to the request, and a server that sends far more than
# the listed size into a small file system. Neither reaches its aim: the name is
# refused before any request, and the download stops at the listed size and
# leaves nothing behind.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin hostile_servers
PACKAGES=$DATA/Update/Packages
trap 'umount "$PACKAGES" 2>/dev/null || true; e2e_end' EXIT

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"

expect_not_installed() {
  expect_text 'Downloading update "Update 11" ... failed

Error: The following update couldn'"'"'t be installed:
Update 11' "$(printf '%s\n' "$WINDOW_TEXT" | grep -A4 '^Downloading update' | head -n 4)" "$1"
  grep -q $'^version=10\r$' "$DATA/Update/Update.ini" || fail "Update.ini changed ($1)"
}

note "a package name with CR LF"
printf '<versions>\r\n  <update>\r\n    <version>11\r\n    <name>Update 11\r\n    <size>270\r\n' \
  >"$SERVER_ROOT/autoupdate/version_list.vmq"
printf '    <data>update11.zip HTTP/1.0\r\nX-Injected: yes\r\n  </update>\r\n</versions>\r\n' \
  >>"$SERVER_ROOT/autoupdate/version_list.vmq"
updater_run update_.exe
expect_not_installed "CR LF name"
[[ $(log_body 11) == *'Error: Package file name refused'* ]] || fail "the log does not tell the refusal: $(log_body 11)"
(($(requests_for /autoupdate/updates/) == 0)) || fail "a package was requested: $(cat "$NGINX_ACCESS_LOG")"
! grep -q 'X-Injected' "$NGINX_ACCESS_LOG" || fail "the injected header reached the server"

note "a server that sends 64 MiB for a package listed with 270 bytes, into an 8 MiB file system"
mkdir -p "$PACKAGES"
mount -t tmpfs -o size=8m tmpfs "$PACKAGES"
free_before=$(df -B1 --output=avail "$PACKAGES" | tail -n 1)
mkdir -p "$SERVER_ROOT/autoupdate/updates"
head -c $((64 << 20)) /dev/zero >"$SERVER_ROOT/autoupdate/updates/update11.zip"
printf '11\tUpdate 11\t270\tupdate11.zip\n' >"$SERVER_ROOT/autoupdate/.entries"
write_version_list "$SERVER_ROOT"
updater_run update_.exe
expect_not_installed "more than listed"
[[ $(log_body 11) == *'Error: File download aborted. Code: 6'* ]] || fail "the log does not tell code 6: $(log_body 11)"
(($(requests_for /autoupdate/updates/update11.zip) == 1)) || fail "the package was not requested once"
[[ -z $(ls -A "$PACKAGES") ]] || fail "the package folder is not empty: $(ls -la "$PACKAGES")"
free_after=$(df -B1 --output=avail "$PACKAGES" | tail -n 1)
((free_after == free_before)) || fail "free space $free_after after the run, $free_before before"
