#!/bin/bash
# Folds what the fuzz runs found (build-fuzz/<target>_corpus) into the corpus
# kept in tools/fuzz/corpus/<target>: only inputs that reach coverage the
# others do not, so the kept corpus stays small and replays in seconds.
#   tools/fuzz/minimise.sh target...
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$source_dir/build-fuzz"
for target in "$@"; do
  kept="$source_dir/tools/fuzz/corpus/$target"
  merged=$(mktemp -d)
  "$build_dir/tools/fuzz/fuzz_$target" -merge=1 "$merged" "$kept" "$build_dir/${target}_corpus" 2>&1 | tail -1
  rm -f "$kept"/*
  cp "$merged"/* "$kept"/
  rm -rf "$merged"
  echo "$target: $(ls "$kept" | wc -l) inputs, $(du -sh "$kept" | cut -f1)"
done
