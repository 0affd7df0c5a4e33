#!/usr/bin/env bash
# Builds the sanitizer configurations (CMakePresets.json) and runs under them:
# - AddressSanitizer with UndefinedBehaviorSanitizer, a Debug build so that
#   the toolkit's assertions are on too: every unit test, the replay of the
#   kept fuzz corpus, and a whole real run of update.exe;
# - ThreadSanitizer: the unit tests of the folders whose code runs on more than
#   one thread (app: the hand-off to the GUI thread; net: the time-limited name
#   look-up; engine: the hashing helper thread), and real runs of update.exe
#   with a restart (window operations from the worker, the shutdown).
# A finding fails: a test stops at it, and the reports of the real runs are
# collected in a folder that must stay empty.
set -euo pipefail
cd "$(dirname "$0")/.."
reports=$(mktemp -d /tmp/tombal-sanitizer-XXXXXX)
trap 'rm -rf "$reports"' EXIT

no_reports() {
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/* >&2
    echo "sanitizer findings in the real runs of update.exe (above)" >&2
    exit 1
  fi
}

stage() { echo "=== $1 (at $SECONDS s of the sanitizer stage)"; }
stage "AddressSanitizer build"
cmake --preset asan >/dev/null
cmake --build build-asan
stage "AddressSanitizer tests"
(cd build-asan && ctest -L unit -j2 --output-on-failure)
# GTK and the libraries below it keep memory until the process ends, so leaks
# are looked for in the unit tests only.
ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan" UBSAN_OPTIONS="log_path=$reports/ubsan" \
  TOMBAL_BUILD_DIR=$PWD/build-asan TOMBAL_SOURCE_DIR=$PWD bash tests/e2e/test_full_run.sh
no_reports

stage "ThreadSanitizer build"
cmake --preset tsan >/dev/null
cmake --build build-tsan --target test_app test_net test_engine update_exe
stage "ThreadSanitizer tests"
# Each program runs whole, so a finding fails it; the crash sweep runs on one
# thread and would take many minutes here.
for program in test_app test_net test_engine; do
  build-tsan/tests/$program --gtest_filter='-CrashSweep.*'
done
TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp:log_path=$reports/tsan" \
  TOMBAL_BUILD_DIR=$PWD/build-tsan TOMBAL_SOURCE_DIR=$PWD bash tests/e2e/test_restart_chain.sh
no_reports
