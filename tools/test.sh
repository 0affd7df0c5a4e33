#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds both targets, and runs every test:
# the Linux end-to-end tests, every unit test under the sanitizers (with the
# Debug build's whole run), and the Windows build's tests under Wine (extra
# arguments go to the Linux end-to-end ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's start is logged with the seconds since the script began.
stage() { echo "=== $1 (at $SECONDS s)"; }
stage "packages"
bash tools/install_deps.sh
# The unit tests run in the AddressSanitizer build below; this build is the
# shipped configuration, for the end-to-end tests.
stage "Linux build"
bash tools/build.sh -DTOMBAL_BUILD_UNIT_TESTS=OFF -DTOMBAL_BUILD_FUZZ=OFF -DTOMBAL_BUILD_BENCH=OFF
# Each end-to-end test spends most of its time waiting (for the window, the
# server, the sleeps of the run), so four run at once on two cores.
stage "Linux end-to-end tests"
(cd build && ctest --output-on-failure -j4 -L e2e "$@")
stage "sanitizer builds and tests"
bash tools/test_sanitizers.sh
stage "Windows build and tests"
bash tools/test_windows.sh
stage "done"
