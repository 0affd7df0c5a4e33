#!/bin/bash
# Builds fuzz targets with clang and libFuzzer and runs each for a bounded
# time (default 60 seconds) on its seed corpus.
#   tools/fuzz/run_fuzz.sh [seconds] [target...]
# Targets: tag_formats (the tag markup, both readers of its tokens, the sha256
# field and the minisign files, with a forgery check) and
# zip_reader (package end record, central directory, local headers, entry
# data); default both. FUZZ_WORK_DIR (default build-fuzz) holds the binaries,
# the grown corpora and any crashing input (crash-*); the seeds in
# tools/fuzz/corpus and tools/fuzz/zip_corpus stay as they are.
set -euo pipefail

seconds="${1:-60}"
shift || true
if (($# > 0)); then targets=("$@"); else targets=(tag_formats zip_reader); fi
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work_dir="${FUZZ_WORK_DIR:-$source_dir/build-fuzz}"

build() {
  local name=$1
  shift
  clang++-14 -std=c++20 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$source_dir" "$@" -o "$work_dir/fuzz_$name"
}

# run NAME SEED_FOLDER DICTIONARY
run() {
  mkdir -p "$work_dir/${1}_corpus"
  "$work_dir/fuzz_$1" \
    -max_total_time="$seconds" -print_final_stats=1 \
    -dict="$3" \
    -artifact_prefix="$work_dir/${1}_" \
    "$work_dir/${1}_corpus" "$2"
}

mkdir -p "$work_dir"
for target in "${targets[@]}"; do
  case "$target" in
    tag_formats)
      build tag_formats \
        "$source_dir/tools/fuzz/FuzzTagFormats.cpp" \
        "$source_dir/tools/fuzz/ReferenceTokenizer.cpp" \
        "$source_dir/formats/TagTextDecoder.cpp" \
        "$source_dir/formats/TagTokenizer.cpp" \
        "$source_dir/formats/TagTokens.cpp" \
        "$source_dir/formats/UpdateScript.cpp" \
        "$source_dir/engine/VersionList.cpp" \
        "$source_dir/formats/Base64.cpp" \
        "$source_dir/formats/HexDigest.cpp" \
        "$source_dir/formats/Minisign.cpp" \
        "$source_dir/crypto/Gcrypt.cpp" \
        "$source_dir/crypto/Ed25519.cpp" \
        "$source_dir/crypto/MinisignVerifier.cpp" \
        $(libgcrypt-config --libs)
      run tag_formats "$source_dir/tools/fuzz/corpus" "$source_dir/tools/fuzz/tag.dict"
      ;;
    zip_reader)
      build zip_reader \
        "$source_dir/tools/fuzz/FuzzZipReader.cpp" \
        "$source_dir/steps/ZipDirectory.cpp" \
        "$source_dir/steps/ZipEntryReader.cpp" \
        "$source_dir/platform/linux/FileStreams.cpp" \
        -lz
      run zip_reader "$source_dir/tools/fuzz/zip_corpus" "$source_dir/tools/fuzz/zip.dict"
      ;;
    *)
      echo "unknown fuzz target: $target" >&2
      exit 2
      ;;
  esac
done
