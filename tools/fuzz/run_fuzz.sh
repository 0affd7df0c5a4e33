#!/bin/bash
# Builds the tag-markup fuzz target with clang and libFuzzer and runs it for
# a bounded time (default 60 seconds) on the seed corpus.
#   tools/fuzz/run_fuzz.sh [seconds]
# FUZZ_WORK_DIR (default build-fuzz) holds the binary, the grown corpus and
# any crashing input (crash-*); the seeds in tools/fuzz/corpus stay as they are.
set -euo pipefail

seconds="${1:-60}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work_dir="${FUZZ_WORK_DIR:-$source_dir/build-fuzz}"
mkdir -p "$work_dir/corpus"

clang++-14 -std=c++20 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$source_dir" \
  "$source_dir/tools/fuzz/FuzzTagFormats.cpp" \
  "$source_dir/tools/fuzz/ReferenceTokenizer.cpp" \
  "$source_dir/formats/TagTextDecoder.cpp" \
  "$source_dir/formats/TagTokenizer.cpp" \
  "$source_dir/formats/TagTokens.cpp" \
  "$source_dir/formats/UpdateScript.cpp" \
  "$source_dir/engine/VersionList.cpp" \
  -o "$work_dir/fuzz_tag_formats"

"$work_dir/fuzz_tag_formats" \
  -max_total_time="$seconds" -print_final_stats=1 \
  -dict="$source_dir/tools/fuzz/tag.dict" \
  -artifact_prefix="$work_dir/" \
  "$work_dir/corpus" "$source_dir/tools/fuzz/corpus"
