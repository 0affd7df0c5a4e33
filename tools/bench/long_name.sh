#!/usr/bin/env bash
# Whole runs of the real updater (launcher and working copy) under Xvfb
# against nginx on loopback, each installing one update whose name has the
# given number of characters: a name is data from the network, so the run's
# cost must grow no more than linearly with it. For each length it reports the
# wall time from the start of update.exe until Quit is enabled, and the CPU
# time the working copy used by then (less disturbed by other load on the
# machine than the wall time). A run sleeps about 8 s by design; the rest is
# work. Each run is checked: the window shows the whole name, as one unbroken
# word, and Update.ini records it.
# Usage: tools/bench/long_name.sh [rounds] [lengths...]
#   (default 1 round; lengths 16 25000 50000 100000)
# TARGET=linux (default: build/, the GTK window) or TARGET=windows
# (build-windows/, the Win32 window under Wine); BUILD_DIR overrides the folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-1}
shift || true
lengths=("$@")
((${#lengths[@]})) || lengths=(16 25000 50000 100000)
target=${TARGET:-linux}
export TOMBAL_SOURCE_DIR=$PWD

if [[ $target == windows ]]; then
  build_dir=${BUILD_DIR:-build-windows}
  [[ -f "$build_dir/build.ninja" ]] || bash tools/build_windows.sh >/dev/null
  ninja -C "$build_dir" update.exe e2e_WindowProbe >/dev/null
  export TOMBAL_BUILD_DIR=$PWD/$build_dir TOMBAL_E2E_TOOLS=$PWD/$build_dir/tests/windows/e2e
  source tests/windows/e2e/wine_lib.sh
  wine_run_begin bench_long_name
else
  build_dir=${BUILD_DIR:-build}
  [[ -f "$build_dir/build.ninja" ]] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
  ninja -C "$build_dir" update.exe >/dev/null
  export TOMBAL_BUILD_DIR=$PWD/$build_dir
  source tests/e2e/lib.sh
  source tests/e2e/updater_lib.sh
  run_begin bench_long_name
fi
clock_ticks=$(getconf CLK_TCK)

# update_name LENGTH: "Update 11 " followed by one unbroken word, LENGTH characters in all.
update_name() {
  local prefix='Update 11 ' word
  word=$(head -c $(($1 - ${#prefix})) /dev/zero | tr '\0' 'x')
  printf '%s%s' "$prefix" "$word"
}

publish_one() {
  rm -rf "$SERVER_ROOT/autoupdate/updates"
  : >"$SERVER_ROOT/autoupdate/.entries"
  new_content
  script '<update>' '<add><file>%usr%\readme.txt</file></add>' '</update>'
  content_file user/readme.txt 'readme 11'
  publish_update "$SERVER_ROOT" 11 "$1" update11.zip "$CONTENT"
}

make_sandbox() {
  rm -rf "$SANDBOX"
  if [[ $target == windows ]]; then
    win_sandbox_create "$SANDBOX" 10 'Update 10'
  else
    sandbox_create "$SANDBOX" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
  fi
}

quit_is_enabled() {
  if [[ $target == windows ]]; then
    quit_enabled "$UPDATER_TITLE"
  else
    updater_quit_changed "$UPDATER_WINDOW" "$QUIT_DISABLED_LOOK"
  fi
}

cpu_seconds_of() {
  awk -v ticks="$clock_ticks" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / ticks }' "/proc/$1/stat"
}

# timed_run NAME: prints "wall_seconds cpu_seconds" of one whole run.
timed_run() {
  local name=$1 start end cpu
  make_sandbox
  start=$(date +%s.%N)
  updater_start update.exe >&2
  wait_until 900 quit_is_enabled || fail "Quit was not enabled"
  end=$(date +%s.%N)
  cpu=$(cpu_seconds_of "$UPDATER_PID")
  awk -v s="$start" -v e="$end" -v c="$cpu" 'BEGIN { printf "%.2f %s\n", e - s, c }'
  check_run "$name"
  updater_press_quit "$UPDATER_WINDOW"
  wait_until 60 process_gone "$UPDATER_PID" || fail "the updater did not end when Quit was pressed"
}

# window_text: the message area's text with LF line ends. On Linux as
# updater_window_text reads it, but with time for a window slow to select it.
window_text() {
  if [[ $target == windows ]]; then
    probe "$UPDATER_TITLE" text | tr -d '\r'
    return
  fi
  window_geometry "$UPDATER_WINDOW"
  click_in_window "$UPDATER_WINDOW" $((WINDOW_WIDTH / 2)) $((WINDOW_HEIGHT / 2))
  xdotool key --clearmodifiers ctrl+a
  wait_until 900 selection_ready || fail "the message area's text could not be selected"
  timeout 900 xclip -o -selection primary | tr -d '\r'
}

check_run() {
  local name=$1
  same_text "$(report_opening 10 'Update 10')
$name         size: 0.00 MB

Downloading update \"$name\" ... ok
Processing update ... ok

Update successfull.
Press 'Quit' and start TOMBAL as usual." "$(window_text)"
  cmp -s <(printf 'version=11\r\ntextindex=1\r\ntext=%s\r\nserver=updates\r\nproxy=\r\nport=%s\r\n' "$name" "$NGINX_PORT") \
    "$DATA/Update/Update.ini" || fail "Update.ini does not record the name"
}

# same_text EXPECTED ACTUAL: a name this long is not shown in a difference, only where it starts.
same_text() {
  [[ $1 == "$2" ]] && return 0
  fail "the window's report differs from byte $(cmp <(printf '%s' "$1") <(printf '%s' "$2") | awk '{print $5}')" \
    "(expected ${#1} characters, shown ${#2})"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "target: $target ($build_dir), $rounds round(s) per length"
printf '%-12s %14s %14s\n' name_chars median_wall_s median_cpu_s
for length in "${lengths[@]}"; do
  name=$(update_name "$length")
  publish_one "$name"
  : >"$E2E_TMP/times.txt"
  for _ in $(seq "$rounds"); do
    timed_run "$name" >>"$E2E_TMP/times.txt"
    note "$length characters: $(tail -n1 "$E2E_TMP/times.txt") (wall s, cpu s)" >&2
  done
  printf '%-12s %14s %14s\n' "$length" "$(cut -d' ' -f1 "$E2E_TMP/times.txt" | median)" \
    "$(cut -d' ' -f2 "$E2E_TMP/times.txt" | median)"
done
