#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds both targets, and runs every test:
# Linux unit and end-to-end tests, the sanitizer builds' tests (with the Debug
# build's whole run), and the Windows build's tests under Wine (extra
# arguments go to the Linux ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
bash tools/build.sh
(cd build && ctest --output-on-failure -j2 "$@")
bash tools/test_sanitizers.sh
bash tools/test_windows.sh
