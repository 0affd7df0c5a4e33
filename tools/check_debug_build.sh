#!/usr/bin/env bash
# Builds update.exe in the Debug configuration and runs the start-up and a whole
# run with it: a toolkit assertion (a dialog that waits for a person) stops the
# window and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOMBAL_BUILD_TESTS=OFF -DTOMBAL_BUILD_BENCH=OFF >/dev/null
cmake --build build-debug --target update_exe
export TOMBAL_BUILD_DIR=$PWD/build-debug TOMBAL_SOURCE_DIR=$PWD
bash tests/e2e/test_full_run.sh
