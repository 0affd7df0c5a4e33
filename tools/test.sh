#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test (unit and end to end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
bash tools/build.sh
cd build
ctest --output-on-failure -j2 "$@"
