#!/bin/bash
# Builds the fuzz targets with clang and libFuzzer (into build-fuzz) and runs
# each for a bounded time (default 60 seconds), one after the other, starting
# from its corpus kept in tools/fuzz/corpus/<target>.
#   tools/fuzz/run_fuzz.sh [seconds] [target...]
# Targets: tag_formats (tag markup, version list with sha256 fields, update
# script), minisign (public key and signature files, base64, the sha256 field),
# http_head (the head of an HTTP answer), zip_reader (a package's end record,
# central directory, local headers and entry data), local_files (Update.ini,
# TOMBAL.INI, the journal); default all. build-fuzz/<target>_corpus collects
# what the runs find, crash-* files any failing input; tools/fuzz/minimise.sh
# folds the findings into the kept corpus.
set -euo pipefail

seconds="${1:-60}"
shift || true
all_targets=(tag_formats minisign http_head zip_reader local_files)
if (($# > 0)); then targets=("$@"); else targets=("${all_targets[@]}"); fi
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$source_dir/build-fuzz"

(cd "$source_dir" && cmake --preset fuzz >/dev/null)
cmake --build "$build_dir" --target "${targets[@]/#/fuzz_}"

dictionary() {
  case "$1" in
    tag_formats | minisign) echo "-dict=$source_dir/tools/fuzz/tag.dict" ;;
    zip_reader) echo "-dict=$source_dir/tools/fuzz/zip.dict" ;;
  esac
}

for target in "${targets[@]}"; do
  mkdir -p "$build_dir/${target}_corpus"
  # shellcheck disable=SC2046  # no dictionary: no argument
  "$build_dir/tools/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    $(dictionary "$target") -artifact_prefix="$build_dir/${target}_" \
    "$build_dir/${target}_corpus" "$source_dir/tools/fuzz/corpus/$target"
done
