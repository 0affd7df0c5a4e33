#!/usr/bin/env bash
# The memory that reading a 32 MiB version list costs (tag reader and parse),
# for three shapes of list: entries as a vendor writes them in 8-bit and in
# UTF-16 text, and a list that is nothing but short tags.
# Usage: tools/bench/list_memory.sh [megabytes]   (default 32; BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/../.."
megabytes=${1:-32}
build_dir=${BUILD_DIR:-build}

[[ -f "$build_dir/build.ninja" ]] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
ninja -C "$build_dir" bench_list_memory >/dev/null
bench="$build_dir/tools/bench/bench_list_memory"

work=$(mktemp -d /tmp/tombal-list-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

for shape in realistic utf16 dense; do
  "$bench" generate "$work/$shape.vmq" "$megabytes" "$shape"
  printf '%-10s ' "$shape"
  "$bench" read "$work/$shape.vmq"
done
