#!/bin/bash
# Line coverage of each parser reached by its kept fuzz corpus: builds the
# replay programs with clang's source-based coverage (into build-coverage),
# replays each corpus and reports the parser's own source files.
#   tools/fuzz/coverage.sh
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$source_dir/build-coverage"
CC=clang-14 CXX=clang++-14 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DTOMBAL_BUILD_TESTS=OFF -DTOMBAL_BUILD_BENCH=OFF >/dev/null
targets=(tag_formats minisign http_head zip_reader local_files)
cmake --build "$build_dir" --target "${targets[@]/#/fuzz_}" >/dev/null

parser_files() {
  case "$1" in
    tag_formats) echo formats/TagTextDecoder.cpp formats/TagTokenizer.cpp formats/TagTokens.cpp formats/UpdateScript.cpp engine/VersionList.cpp ;;
    minisign) echo formats/Minisign.cpp formats/Base64.cpp formats/HexDigest.cpp crypto/MinisignVerifier.cpp ;;
    http_head) echo net/HttpHeadScanner.cpp ;;
    zip_reader) echo steps/ZipDirectory.cpp steps/ZipEntryReader.cpp ;;
    local_files) echo engine/LocalConfig.cpp engine/IniLineReader.cpp engine/UpdateJournal.cpp ;;
  esac
}

for target in "${targets[@]}"; do
  program="$build_dir/tools/fuzz/fuzz_$target"
  LLVM_PROFILE_FILE="$build_dir/$target.profraw" "$program" "$source_dir/tools/fuzz/corpus/$target" >/dev/null
  llvm-profdata-14 merge -o "$build_dir/$target.profdata" "$build_dir/$target.profraw"
  files=()
  for file in $(parser_files "$target"); do files+=("$source_dir/$file"); done
  echo "== $target"
  llvm-cov-14 report "$program" -instr-profile="$build_dir/$target.profdata" "${files[@]}" |
    awk 'NR > 2 && !/^-/ { sub(".*/", "", $1); printf "  %-24s lines %s, branches %s\n", $1, $10, $13 }'
done
