#!/usr/bin/env bash
# The working copy is killed (kill -9) at points of a multi-step update; the
# next start rolls the cut-short attempt back and installs the update again,
# ending byte for byte where an uninterrupted run ends, with no temporary file
# left. Once the next attempt fails at a later step instead, and the original
# bytes come back. Each point is reached through something observable (a file
# event, a growing file, a program of the update that waits to be released),
# and the sandboxes run side by side.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/updater_lib.sh"

run_begin crash_recovery

new_content
script '<update>' \
  '<add><folder>%usr%\newdir</folder></add>' \
  '<add><file>%usr%\newdir\a.dat</file></add>' \
  '<replace><file>%usr%\config\settings.dat</file></replace>' \
  '<replace><file>%sys%\bin\big.bin</file></replace>' \
  '<remove><file>%usr%\maps\old.dat</file></remove>' \
  '<add><file>%sys%\tools\wait.exe</file></add>' \
  '<execute><file>%sys%\tools\wait.exe</file></execute>' \
  '<add><file>%usr%\last.dat</file></add>' \
  '</update>'
content_file user/newdir/a.dat 'new a'
content_file user/config/settings.dat 'settings 11' 0640
content_file user/last.dat 'last 11'
mkdir -p "$CONTENT/system/bin"
# Large once unpacked, small to download.
python3 -c 'import sys; sys.stdout.write("a line of the big file\n" * (32 * 1024 * 1024 // 23))' >"$CONTENT/system/bin/big.bin"
# The update's program waits, when its sandbox asks for it, until released.
content_file system/tools/wait.exe '#!/bin/sh
[ -e "$CUE_DIR/hold" ] || exit 0
touch "$CUE_DIR/program-running"
while [ ! -e "$CUE_DIR/release" ]; do sleep 0.05; done' 0755
publish_update "$SERVER_ROOT" 11 'Update 11' update11.zip "$CONTENT"

# sandbox NAME: an installation of version 10 below $E2E_TMP/NAME.
sandbox() {
  local dir=$E2E_TMP/$1
  sandbox_create "$dir" "$TOMBAL_BUILD_DIR/update.exe" 10 'Update 10'
  cp "$dir/prg/update.exe" "$dir/prg/update_.exe"
  mkdir -p "$dir/data/maps" "$dir/data/config" "$dir/prg/bin" "$dir/prg/tools" "$dir/data/Update/Packages" "$dir/cues"
  printf 'old map' >"$dir/data/maps/old.dat" && chmod 0640 "$dir/data/maps/old.dat"
  printf 'settings 10' >"$dir/data/config/settings.dat" && chmod 0600 "$dir/data/config/settings.dat"
  head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' 'b' >"$dir/prg/bin/big.bin" && chmod 0750 "$dir/prg/bin/big.bin"
}

# start NAME: starts the sandbox's working copy; its process id is in NAME/pid.
start() {
  local dir=$E2E_TMP/$1
  # Started from a subshell, so this shell does not report the kill.
  (CUE_DIR=$dir/cues TOMBAL_REGISTRY=$dir/registry.ini run_with_server_name "$dir/prg/update_.exe" \
    </dev/null >>"$dir/updater.out" 2>&1 &
  echo $! >"$dir/pid")
  e2e_track "$(cat "$dir/pid")"
}

killed() { kill -9 "$(cat "$E2E_TMP/$1/pid")" 2>/dev/null || true; }

# kill_on_event NAME FOLDER EVENTS PATTERN: kills the sandbox's working copy as
# soon as a file whose name matches PATTERN has one of EVENTS in FOLDER.
kill_on_event() {
  local name=$1 folder=$2 events=$3 pattern=$4 dir=$E2E_TMP/$1
  mkfifo "$dir/events"
  inotifywait -m -e "$events" --format '%f' "$folder" >"$dir/events" 2>"$dir/watch" &
  e2e_track $!
  (while read -r file; do
    if [[ $file =~ $pattern ]]; then
      killed "$name"
      echo "$file" >"$dir/killed"
      break
    fi
  done <"$dir/events") &
  e2e_track $!
  wait_until 30 grep -q 'Watches established' "$dir/watch" 2>/dev/null || fail "$name: inotifywait did not start"
  start "$name"
}

# kill_when NAME COMMAND...: kills the working copy once COMMAND succeeds.
kill_when() {
  local name=$1
  shift
  start "$name"
  (deadline=$((SECONDS + 150))
  until "$@"; do
    ((SECONDS < deadline)) || exit 1
    sleep 0.01
  done
  killed "$name"
  echo yes >"$E2E_TMP/$name/killed") &
  e2e_track $!
}

partial_big_file() {
  [[ -n $(find "$E2E_TMP/during_extraction/prg/bin" -name '.tombal-update-*' -size +4M 2>/dev/null) ]]
}

program_running() { [[ -e $E2E_TMP/$1/cues/program-running ]]; }

points=(during_download after_script after_undo_copy after_replace during_extraction program_running
  after_update_ini replace_then_fail)
sandbox clean
for point in "${points[@]}"; do sandbox "$point"; done
touch "$E2E_TMP/program_running/cues/hold"

note "a clean run and the cut-short attempts, side by side"
start clean
kill_on_event during_download "$E2E_TMP/during_download/data/Update/Packages" create '^update11\.zip\.tmp$'
kill_on_event after_script "$E2E_TMP/after_script/data/Update" moved_to '^update_script\.vmq$'
kill_on_event after_undo_copy "$E2E_TMP/after_undo_copy/prg/bin" create '^\.tombal-update-'
kill_on_event after_replace "$E2E_TMP/after_replace/data/config" moved_to '^settings\.dat$'
kill_when during_extraction partial_big_file
kill_when program_running program_running program_running
kill_on_event after_update_ini "$E2E_TMP/after_update_ini/data/Update" moved_to '^Update\.ini$'
kill_on_event replace_then_fail "$E2E_TMP/replace_then_fail/data/config" moved_to '^settings\.dat$'

for point in "${points[@]}"; do
  wait_until 150 test -e "$E2E_TMP/$point/killed" || fail "$point: the working copy was not killed"
  wait_until 30 process_gone "$(cat "$E2E_TMP/$point/pid")" || fail "$point: the working copy is still running"
  journal=no
  [[ -e $E2E_TMP/$point/data/Update/Update.journal ]] && journal="$(grep -c . "$E2E_TMP/$point/data/Update/Update.journal") lines"
  note "$point: killed on $(cat "$E2E_TMP/$point/killed"), journal: $journal"
done
touch "$E2E_TMP/program_running/cues/release"

# Once the update is recorded and the journal gone, or the update aborted,
# nothing on disk changes any more.
finished() {
  local update=$E2E_TMP/$1/data/Update
  grep -q 'Update aborted!' "$update/Logs/11.txt" 2>/dev/null ||
    { grep -q $'^version=11\r$' "$update/Update.ini" && [[ ! -e $update/Update.journal ]]; }
}
quit_pressed() {
  xdotool windowraise "$1"
  updater_press_quit "$1"
  sleep 0.3
  process_gone "$2"
}
wait_until 90 finished clean || fail "the clean run did not finish"
state() { { tree_listing "$E2E_TMP/$1/data" | grep -v '^\./Update/Logs'; tree_listing "$E2E_TMP/$1/prg"; }; }
clean_state=$(state clean)
[[ $clean_state == *'./Update/Undo/11/system/bin/big.bin f 750'* ]] || fail "the clean run kept no undo copy"

note "the next start of each recovers and installs"
# The next attempt after a replace fails at its last step: its target is a folder.
mkdir "$E2E_TMP/replace_then_fail/data/last.dat"
# The windows overlap on a screen without a window manager: the end of each
# run is read from its log, and each window is raised before it is read.
for point in "${points[@]}"; do start "$point"; done
for point in "${points[@]}"; do
  wait_until 150 finished "$point" || fail "$point: the next run did not finish"
  wait_until 30 test ! -e "$E2E_TMP/$point/data/Update/Update.journal" || fail "$point: the journal stayed"
  dir=$E2E_TMP/$point
  if [[ $point == replace_then_fail ]]; then
    grep -q 'Update aborted!' "$dir/data/Update/Logs/11.txt" || fail "$point: the second attempt did not fail"
    [[ $(cat "$dir/data/config/settings.dat") == 'settings 10' && $(stat -c %a "$dir/data/config/settings.dat") == 600 ]] ||
      fail "$point: settings.dat did not get its original bytes and mode back"
    [[ $(head -c 1 "$dir/prg/bin/big.bin") == b && $(stat -c %s "$dir/prg/bin/big.bin") == $((3 * 1024 * 1024)) ]] ||
      fail "$point: big.bin did not get its original bytes back"
    [[ -f $dir/data/maps/old.dat && ! -e $dir/data/newdir ]] || fail "$point: the product is not back as it was"
    continue
  fi
  expect_text "$clean_state" "$(state "$point")" "$point: the state after recovery and installation"
done

note "the recovery shows itself and keeps the cut-short attempt's log apart"
for point in "${points[@]}"; do
  dir=$E2E_TMP/$point
  logs=$(ls "$dir/data/Update/Logs" | tr '\n' ' ')
  case $point in
    during_download | after_script | after_update_ini)
      # Killed before the journal began, or after it was finished, there is
      # nothing to recover.
      [[ $logs == '11.txt ' || $logs == '11-recovery.txt 11.txt ' ]] || fail "$point: logs $logs" ;;
    *)
      [[ $logs == '11-recovery.txt 11.txt ' ]] || fail "$point: logs $logs"
      grep -q $'Recovery successful\r$' "$dir/data/Update/Logs/11-recovery.txt" ||
        fail "$point: the recovery log does not end in success" ;;
  esac
  window=$(visible_windows_of "$(cat "$dir/pid")" | head -n1)
  [[ -n $window ]] || fail "$point: no window"
  xdotool windowraise "$window"
  text=$(updater_window_text "$window" | tr -d '\r')
  if [[ $logs == *recovery* ]]; then
    [[ $text == *$'preparation ...\n\nThe last update was interrupted. Restoring the previous state ... ok\nRetrieving'* ]] ||
      fail "$point: the window does not show the recovery: $text"
  fi
  wait_until 60 quit_pressed "$window" "$(cat "$dir/pid")" || fail "$point: the updater did not end on Quit"
done

note "after the failed attempt, a run without the obstacle installs the update"
rmdir "$E2E_TMP/replace_then_fail/data/last.dat"
start replace_then_fail
wait_until 120 grep -q 'Update installed successfully' "$E2E_TMP/replace_then_fail/data/Update/Logs/11.txt" ||
  fail "replace_then_fail: the last run did not install the update"
expect_text "$clean_state" "$(state replace_then_fail)" "replace_then_fail: the state after the last run"
note "kill points: ${points[*]}"
