#!/usr/bin/env bash
# The whole product: three updates listed newest first over installed version 10
# are installed oldest first by the real update.exe (launcher, then working copy)
# against nginx on loopback; the window, Update.ini, the logs and the product
# folders end exactly as the scripts say.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"
source "$(dirname "$0")/scenarios_lib.sh"

run_begin full_run

printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$(dirname "$0")/setup.log"\nsleep 0.5\n' >"$E2E_TMP/setup.sh"
full_run_publish "$E2E_TMP/setup.sh"
sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'TOMBAL 5.05'
full_run_prepare_product

updater_run update.exe

# The Linux platform logs a started program's success as the code 42.
full_run_expect '[0-9]+\.[0-9]+' 42

expect_text "./maps d 755
./maps/town.dat f 644 $(printf 'town map 11' | md5sum | cut -c1-32)
./readme.txt f 644 $(printf 'readme 11' | md5sum | cut -c1-32)" \
  "$(tree_listing "$DATA" | grep -v -e '^./Update' -e '^./TOMBAL.INI')" "the data folder"
[[ $(tree_listing "$PRG" | cut -d' ' -f1-3 | tr '\n' ' ') == "./tools d 755 ./tools/setup.exe f 755 ./tools/setup.log f 644 ./update.exe f 755 ./update_.exe f 755 " ]] ||
  fail "the program folder is not as expected: $(tree_listing "$PRG")"
note "three updates installed oldest first"
