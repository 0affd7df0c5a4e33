#!/usr/bin/env bash
# Downloads a 1 MiB and a 1 GiB file from nginx on loopback, alternately with
# bench_download (HttpDownloader) and with curl, and reports the transfer times,
# their ratio (curl's time / ours: 1.0 means as fast as curl) and the peak
# resident memory of both.
# Usage: tools/bench/download_bench.sh [rounds] [--verify]   (default 5; BUILD_DIR=build)
# With --verify our client also hashes each body with SHA-256 while it
# downloads, as an updater built with a signing key does, and checks the hash.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
verify=${2:-}
build_dir=${BUILD_DIR:-build}

[[ -f "$build_dir/build.ninja" ]] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
ninja -C "$build_dir" bench_download >/dev/null
bench="$build_dir/tools/bench/bench_download"

source tools/sandbox.sh
work=$(mktemp -d /tmp/tombal-bench-XXXXXX)
cleanup() {
  nginx_stop
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root"
head -c 1048576 /dev/urandom >"$work/root/file_1MiB.bin"
head -c 1073741824 /dev/urandom >"$work/root/file_1GiB.bin"

declare -A expected_sha256
if [[ $verify == --verify ]]; then
  for name in file_1MiB.bin file_1GiB.bin; do
    expected_sha256[$name]=$(sha256sum <"$work/root/$name" | cut -c1-64)
  done
fi

nginx_start "$work/root" "$work/nginx"
port=$NGINX_PORT

# Prints "seconds peak_kib" of one download and checks the file.
run_ours() {
  local name=$1 out="$work/ours.bin"
  rm -f "$out"
  local line
  line=$(/usr/bin/time -f "peak_kib=%M" -o "$work/time.txt" "$bench" 127.0.0.1 "$port" "/$name" "$out" ${expected_sha256[$name]:-})
  cmp -s "$out" "$work/root/$name" || { echo "bench_download: $name differs" >&2; exit 1; }
  echo "$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line") $(sed -n 's/peak_kib=//p' "$work/time.txt")"
}
run_curl() {
  local name=$1 out="$work/curl.bin"
  rm -f "$out"
  local seconds
  seconds=$(/usr/bin/time -f "peak_kib=%M" -o "$work/time.txt" curl -s -0 -w '%{time_total}' -o "$out" "http://127.0.0.1:$port/$name")
  cmp -s "$out" "$work/root/$name" || { echo "curl: $name differs" >&2; exit 1; }
  echo "$seconds $(sed -n 's/peak_kib=//p' "$work/time.txt")"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

[[ $verify == --verify ]] && echo "ours: hashing with SHA-256 while downloading"
printf "%-14s %-12s %12s %12s %14s\n" file client median_s speed_MiB_s peak_rss_KiB
for name in file_1MiB.bin file_1GiB.bin; do
  : >"$work/ours.txt"
  : >"$work/curl.txt"
  for _ in $(seq "$rounds"); do
    run_ours "$name" >>"$work/ours.txt"
    run_curl "$name" >>"$work/curl.txt"
  done
  size_mib=$(awk -v b="$(stat -c %s "$work/root/$name")" 'BEGIN { print b / 1048576 }')
  for client in ours curl; do
    seconds=$(cut -d' ' -f1 "$work/$client.txt" | median)
    peak=$(cut -d' ' -f2 "$work/$client.txt" | sort -n | tail -1)
    printf "%-14s %-12s %12.6f %12.1f %14s\n" "$name" "$client" "$seconds" \
      "$(awk -v s="$seconds" -v m="$size_mib" 'BEGIN { print m / s }')" "$peak"
    eval "${client}_seconds_${name%%.*}=$seconds ${client}_peak_${name%%.*}=$peak"
  done
done

echo
awk -v o="$ours_seconds_file_1GiB" -v c="$curl_seconds_file_1GiB" \
  'BEGIN { printf "1 GiB speed, ours relative to curl (curl time / our time): %.3f (target >= 0.9)\n", c / o }'
growth=$((ours_peak_file_1GiB - ours_peak_file_1MiB))
echo "bench_download peak RSS: 1 MiB ${ours_peak_file_1MiB} KiB, 1 GiB ${ours_peak_file_1GiB} KiB, growth ${growth} KiB (target < 1024)"
echo "curl peak RSS:           1 MiB ${curl_peak_file_1MiB} KiB, 1 GiB ${curl_peak_file_1GiB} KiB"
