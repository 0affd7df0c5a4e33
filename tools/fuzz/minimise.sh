#!/bin/bash
# Folds what the fuzz runs found (build-fuzz/<target>_corpus) into the corpus
# kept in tools/fuzz/corpus/<target>: only inputs that reach coverage the
# others do not (edges, not hit counts), so the kept corpus stays small and
# replays in seconds. The whole grown corpus stays in build-fuzz for later runs.
#   tools/fuzz/minimise.sh target...
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$source_dir/build-fuzz"
for target in "$@"; do
  kept="$source_dir/tools/fuzz/corpus/$target"
  merged=$(mktemp -d)
  "$build_dir/tools/fuzz/fuzz_$target" -merge=1 -use_counters=0 "$merged" "$kept" "$build_dir/${target}_corpus" 2>&1 | tail -1
  rm -f "$kept"/*
  cp "$merged"/* "$kept"/
  rm -rf "$merged"
  echo "$target: $(ls "$kept" | wc -l) inputs, $(cat "$kept"/* | wc -c) bytes"
done
