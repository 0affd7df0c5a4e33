#!/usr/bin/env bash
# Takes 4,000 files of 1 KiB each out of one package made by Info-ZIP zip:
# with bench_extract (one ExtractFromPackage call per file, as the update's
# steps do) and with Info-ZIP unzip into a folder, alternately, and reports
# the median times and their ratio (unzip's time / ours: 1.0 means as fast as
# unzip). Both results are compared with the packed files.
# Every extracted file is synced to the disk before it is renamed into place
# (unzip syncs nothing), so on a real disk the syncs dominate; BENCH_TMP=/dev/shm
# runs on tmpfs, where a sync costs nothing, to show the reading alone.
# Usage: tools/bench/extract_bench.sh [rounds] [files]   (default 5 and 4000; BUILD_DIR=build, BENCH_TMP=/tmp)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
files=${2:-4000}
build_dir=${BUILD_DIR:-build}

[[ -f "$build_dir/build.ninja" ]] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
ninja -C "$build_dir" bench_extract >/dev/null
bench="$build_dir/tools/bench/bench_extract"

work=$(mktemp -d "${BENCH_TMP:-/tmp}/tombal-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Text-like contents, so that zip deflates them as it would a product's files.
python3 - "$work/staging/user/files" "$files" <<'PY'
import base64, os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
for i in range(count):
    with open(os.path.join(folder, "file%05d.dat" % i), "wb") as f:
        f.write(base64.b64encode(os.urandom(768)))
PY
(cd "$work/staging" && zip -q -r "$work/package.zip" user)
zipinfo -1 "$work/package.zip" >"$work/entries.txt"

run_ours() {
  rm -rf "$work/ours" && mkdir -p "$work/ours"
  local line
  line=$("$bench" "$work/package.zip" "$work/entries.txt" "$work/ours")
  diff -r -q "$work/ours" "$work/staging/user/files" >/dev/null || { echo "bench_extract: files differ" >&2; exit 1; }
  sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line"
}
run_unzip() {
  rm -rf "$work/unzip" && mkdir -p "$work/unzip"
  local start end
  start=$(date +%s.%N)
  unzip -q "$work/package.zip" -d "$work/unzip"
  end=$(date +%s.%N)
  diff -r -q "$work/unzip/user/files" "$work/staging/user/files" >/dev/null || { echo "unzip: files differ" >&2; exit 1; }
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours.txt"
: >"$work/unzip.txt"
for _ in $(seq "$rounds"); do
  run_ours >>"$work/ours.txt"
  run_unzip >>"$work/unzip.txt"
done
ours=$(median <"$work/ours.txt")
unzip=$(median <"$work/unzip.txt")
echo "package: $files files of 1 KiB, $(stat -c %s "$work/package.zip") bytes, on $(stat -f -c %T "$work"); median of $rounds rounds"
printf "%-34s %10.3f s\n" "ExtractFromPackage, one per file" "$ours" "unzip into a folder" "$unzip"
awk -v o="$ours" -v u="$unzip" 'BEGIN { printf "speed relative to unzip (unzip time / our time): %.3f (aim >= 0.5)\n", u / o }'
