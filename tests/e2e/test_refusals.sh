#!/usr/bin/env bash
# What comes from the network cannot reach outside the product: a package file
# name that is not a plain file name is refused before anything is downloaded,
# and a script path that leaves the product's folders fails before any change.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin refusals

sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
cp "$PRG/update.exe" "$PRG/update_.exe"
mkdir -p "$DATA/maps"
printf 'town' >"$DATA/maps/town.dat"
outside=$E2E_TMP/outside
mkdir -p "$outside"
printf 'precious' >"$outside/precious.txt"
snapshot() { { tree_listing "$SANDBOX" | grep -v -e '^./data/Update/Logs' -e '^./data/Update/version_list.vmq' -e '^./data/Update/update_script.vmq'; tree_listing "$outside"; }; }

note "a package file name with a path"
printf '<update><version>11<name>Update 11<size>10<data>../../outside/evil.zip</update>\r\n' \
  >"$SERVER_ROOT/autoupdate/version_list.vmq"
before=$(snapshot)
updater_run update_.exe
[[ $(requests_for /autoupdate/updates/) == 0 ]] || fail "the refused package was asked for"
[[ $WINDOW_TEXT == *$'Downloading update "Update 11" ... failed\n\nError: The following update couldn\'t be installed:\nUpdate 11\n'* ]] ||
  fail "the window does not report the refused update: $WINDOW_TEXT"
[[ $(log_body 11) == *'Error: Package file name refused'* ]] || fail "the log does not say why: $(log_body 11)"
expect_text "$before" "$(snapshot | grep -v '^./data/Update/Packages')" "the sandbox and its surroundings"

note "a script path that leaves the product's folders"
: >"$SERVER_ROOT/autoupdate/.entries"
new_content
script '<update>' '<remove><file>%usr%\maps\town.dat</file></remove>' \
  '<replace><file>%usr%\..\..\outside\precious.txt</file></replace>' '</update>'
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"
before=$(snapshot)
updater_run update_.exe
[[ $(log_body 11) == *$'Error: Path leaves the product folder\nRollback required and starting at the last step'* ]] ||
  fail "the log does not refuse the path: $(log_body 11)"
expect_text "$before" "$(snapshot | grep -v -e '^./data/Update/Packages' -e '^./data/Update/Undo')" "the sandbox and its surroundings"
[[ $(cat "$outside/precious.txt") == precious && $(cat "$DATA/maps/town.dat") == town ]] || fail "a file was changed"
