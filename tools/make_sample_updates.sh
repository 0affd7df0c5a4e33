#!/usr/bin/env bash
# make_sample_updates.sh SERVER_ROOT UPDATE_EXE
# Publishes five sample updates (101 to 105) below SERVER_ROOT/autoupdate: they add,
# replace and remove files and folders, run a program, and replace the updater
# itself with a restart. Packages are made with Info-ZIP zip.
set -euo pipefail
root=$1
exe=$2
source "$(dirname "$0")/sandbox.sh"

content=$(mktemp -d)
trap 'rm -rf "$content"' EXIT
rm -rf "$root/autoupdate"

new_update() { rm -rf "$content" && mkdir -p "$content"; }
script() { printf '%s\r\n' "$@" >"$content/update_script.vmq"; }
file() { mkdir -p "$(dirname "$content/$1")" && printf '%s\r\n' "$2" >"$content/$1"; }

new_update
script '// New town map and a fresh readme' '<update>' \
  '<add><folder>%usr%\maps</folder></add>' \
  '<add><file>%usr%\maps\town.dat</file></add>' \
  '<replace><file>%usr%\readme.txt</file></replace>' \
  '<version>101</version>' '</update>'
file user/maps/town.dat 'Town map, edition 101'
file user/readme.txt 'TOMBAL PAQ2 - service update 101 installed'
publish_update "$root" 101 'Service update 101 - town map' update101.zip "$content"

new_update
script '// A setup tool that runs once' '<update>' \
  '<add><folder>%sys%\tools</folder></add>' \
  '<add><file>%sys%\tools\setup.exe</file></add>' \
  '<execute><file>%sys%\tools\setup.exe /quiet /mode=demo</file></execute>' \
  '</update>'
mkdir -p "$content/system/tools"
printf '#!/bin/sh\necho "setup ran with: $*" > "$(dirname "$0")/setup.log"\nsleep 1\n' >"$content/system/tools/setup.exe"
chmod 0755 "$content/system/tools/setup.exe"
publish_update "$root" 102 'Service update 102 - setup tool' update102.zip "$content"

new_update
script '// Clean-up of outdated files' '<update>' \
  '<remove><file>%usr%\maps\old.dat</file></remove>' \
  '<remove><folder>%usr%\obsolete</folder></remove>' \
  '</update>'
publish_update "$root" 103 'Service update 103 - clean-up' update103.zip "$content"

new_update
script '// A new online updater; it restarts itself' '<update>' \
  '<replace><file>%sys%\update.exe</file></replace>' \
  '<restart_update></restart_update>' \
  '</update>'
mkdir -p "$content/system"
cp "$exe" "$content/system/update.exe"
chmod 0755 "$content/system/update.exe"
publish_update "$root" 104 'Service update 104 - new online updater' update104.zip "$content"

new_update
script '// Final touches' '<update>' \
  '<replace><file>%usr%\readme.txt</file></replace>' \
  '</update>'
file user/readme.txt 'TOMBAL PAQ2 - service update 105 installed'
publish_update "$root" 105 'Service update 105 - final touches' update105.zip "$content"
