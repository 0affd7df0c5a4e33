#!/bin/bash
# Writes the seed packages of the ZIP reader's fuzz target into corpus/zip_reader/:
# small packages made by Info-ZIP zip in each of the ways it writes them.
#   tools/fuzz/make_zip_seeds.sh
set -euo pipefail
corpus="$(cd "$(dirname "$0")" && pwd)/corpus/zip_reader"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p "$corpus" "$staging/user/maps"
cd "$staging"
printf '<update_script>\n<add><file>%%usr%%\\maps\\town.dat</file></add>\n</update_script>\n' >update_script.vmq
for i in 1 2 3 4 5 6; do printf 'row %d of the town map, row %d of the town map\n' "$i" "$i"; done >user/maps/town.dat
printf 'x' >user/one.dat
: >user/empty.dat
ln -s maps/town.dat user/link.dat
rm -f "$corpus"/*.zip
zip -q -r "$corpus/stored_deflated_folders.zip" update_script.vmq user/maps user/empty.dat -n .vmq
zip -q -X -fd "$corpus/data_descriptors.zip" user/maps/town.dat user/one.dat
zip -q -X "$corpus/from_standard_input.zip" - <user/maps/town.dat
zip -q -X - - <user/maps/town.dat | cat >"$corpus/streamed_into_a_pipe.zip"
printf 'a comment\n' | zip -q -X -z "$corpus/comment.zip" user/one.dat
zip -q -X -y "$corpus/symbolic_link.zip" user/link.dat
