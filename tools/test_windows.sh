#!/usr/bin/env bash
# Builds the Windows build in build-windows/ and runs its tests under Wine
# (CTest label windows, the import check of the programs among them; extra
# arguments go to ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build_windows.sh
prefix=$PWD/build-windows/wineprefix
# The prefix first (made on first use), then one wineserver for the whole
# suite: each test program then starts in a fraction of a second. It ends
# with the script (one that is running already stays in use).
tools/wine_run.sh "$prefix" cmd /c exit >/dev/null
WINEPREFIX=$prefix wineserver -p 2>/dev/null || true
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
start=$(date +%s)
(cd build-windows && ctest -L windows -j4 --output-on-failure "$@")
echo "Windows tests took $(($(date +%s) - start)) s"
