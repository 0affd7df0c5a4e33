#!/usr/bin/env bash
# Remakes the minisign test vectors in this folder, for the tests that cannot
# run minisign themselves (the Windows build under Wine): two throwaway key
# pairs made by minisign -G -W (vendor and stranger; their secret keys are
# deleted at the end and never checked in), a small package u11.zip made by
# zip, a version list naming it with its size and SHA-256, and the list's
# signatures of both kinds (prehashed, the default, and legacy, -l) by both keys.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for key in vendor stranger; do
  minisign -G -f -W -p "$key.pub" -s "$work/$key.key" >/dev/null
done

mkdir -p "$work/u11/user/maps"
printf '<add><folder>%%usr%%\\maps</folder></add>\r\n<add><file>%%usr%%\\maps\\town.dat</file></add>\r\n' \
  >"$work/u11/update_script.vmq"
printf 'town 11' >"$work/u11/user/maps/town.dat"
rm -f u11.zip
(cd "$work/u11" && zip -q -X -r "$work/u11.zip" update_script.vmq user)
mv "$work/u11.zip" u11.zip

printf '<versions>\r\n<update>\r\n<version>11\r\n<name>Update 11\r\n<size>%s\r\n<data>u11.zip\r\n<sha256>%s\r\n</update>\r\n</versions>\r\n' \
  "$(stat -c %s u11.zip)" "$(sha256sum u11.zip | cut -c1-64)" >list.vmq

# The trusted comment the tests' live signatures carry too.
comment='timestamp:1 file:version_list.vmq'
for key in vendor stranger; do
  minisign -S -s "$work/$key.key" -m list.vmq -x "list.vmq.$key.minisig" -t "$comment" >/dev/null
  minisign -S -l -s "$work/$key.key" -m list.vmq -x "list.vmq.$key.legacy.minisig" -t "$comment" >/dev/null
  minisign -V -q -p "$key.pub" -m list.vmq -x "list.vmq.$key.minisig"
  minisign -V -q -p "$key.pub" -m list.vmq -x "list.vmq.$key.legacy.minisig"
done
