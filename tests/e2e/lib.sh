# shellcheck shell=bash
# Shell functions for end-to-end tests of the real update.exe: a private X
# server, a sandbox installation, waiting, screenshots, and driving windows as
# a person would. Source it from a test script (bash, run as root); it expects
# TOMBAL_BUILD_DIR. Every function that waits takes a generous limit in seconds
# and fails the test when it runs out.

E2E_PIDS=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# e2e_begin NAME: a fresh temporary folder ($E2E_TMP, readable by every user),
# the artifact folder $E2E_ARTIFACTS (build/artifacts/NAME), and clean-up at exit.
e2e_begin() {
  : "${TOMBAL_BUILD_DIR:?TOMBAL_BUILD_DIR must name the build folder}"
  E2E_TMP=$(mktemp -d /tmp/tombal-e2e-"$1".XXXXXX)
  chmod 0755 "$E2E_TMP"
  E2E_ARTIFACTS=$TOMBAL_BUILD_DIR/artifacts/$1
  rm -rf "$E2E_ARTIFACTS"
  mkdir -p "$E2E_ARTIFACTS"
  trap e2e_end EXIT
}

# e2e_track PID: the process is ended, by its id, when the test ends.
e2e_track() { E2E_PIDS+=("$1"); }

e2e_end() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  [[ -n ${E2E_KEEP:-} ]] || rm -rf "$E2E_TMP"
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# process_gone PID: the process has ended (a zombie counts as ended).
process_gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [[ $state == Z || -z $state ]]
}

process_alive() { ! process_gone "$1"; }

# xvfb_start: a private X server on a free display; exports DISPLAY.
xvfb_start() {
  local numberFile=$E2E_TMP/display
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numberFile" >"$E2E_TMP/xvfb.log" 2>&1 &
  e2e_track $!
  wait_until 30 test -s "$numberFile" || fail "Xvfb did not start"
  DISPLAY=:$(head -n1 "$numberFile")
  export DISPLAY
  wait_until 30 xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
}

# sandbox_make DIR: a sandbox installation with the built program, laid out as
#   DIR/registry.ini  the registry file (for TOMBAL_REGISTRY), naming the two folders
#   DIR/prg/          program folder with update.exe
#   DIR/data/Update/  data folder
# Everything is readable by every user, so the program can also run unprivileged.
sandbox_make() {
  local dir=$1
  mkdir -p "$dir/prg" "$dir/data/Update"
  install -m 0755 "$TOMBAL_BUILD_DIR/update.exe" "$dir/prg/update.exe"
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator]\nInstallPathPrg=%s/prg/\nInstallPathData=%s/data/\n' \
    "$dir" "$dir" >"$dir/registry.ini"
  chmod -R a+rX "$dir"
}

# run_as_nobody COMMAND...: runs COMMAND as the unprivileged user nobody.
run_as_nobody() {
  local home=$E2E_TMP/home-nobody
  mkdir -p "$home"
  chown nobody:nogroup "$home"
  HOME=$home XDG_RUNTIME_DIR=$home exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
}

# Windows. IDs are decimal, as xdotool prints them.

# window_named NAME: the visible window whose title is exactly NAME.
window_named() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')
  xdotool search --onlyvisible --name "^${pattern}\$" 2>/dev/null | head -n1
}

# wait_for_window_named SECONDS NAME: prints the window's ID once it is visible.
wait_for_window_named() {
  local limit=$1 name=$2 deadline=$((SECONDS + $1)) window
  while :; do
    window=$(window_named "$name")
    [[ -n $window ]] && break
    ((SECONDS < deadline)) || fail "no window named '$name' within $limit s"
    sleep 0.1
  done
  echo "$window"
}

# visible_windows_of PID: the IDs of the process's visible windows.
visible_windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }

window_pid() { xdotool getwindowpid "$1"; }

window_exists() { xwininfo -id "$1" >/dev/null 2>&1; }

# window_geometry ID: sets WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT.
window_geometry() {
  local key value
  while IFS='=' read -r key value; do
    case $key in
      X) WINDOW_X=$value ;;
      Y) WINDOW_Y=$value ;;
      WIDTH) WINDOW_WIDTH=$value ;;
      HEIGHT) WINDOW_HEIGHT=$value ;;
    esac
  done < <(xdotool getwindowgeometry --shell "$1")
}

# motif_hints ID: sets MOTIF_FUNCTIONS and MOTIF_DECORATIONS, the bit sets of
# what the window asks a window manager to offer (move 4, minimise 8,
# maximise 16, close 32, resize 2) and to draw (border 2, resize handles 4,
# title 8, menu 16, minimise 32, maximise 64); 1 means all.
motif_hints() {
  local values
  values=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  [[ -n $values ]] || return 1
  IFS=, read -r _ MOTIF_FUNCTIONS MOTIF_DECORATIONS _ <<<"$values"
  MOTIF_FUNCTIONS=$((MOTIF_FUNCTIONS)) MOTIF_DECORATIONS=$((MOTIF_DECORATIONS))
}

# size_limits ID: prints the window's smallest and largest size, as "WxH WxH".
size_limits() {
  xprop -id "$1" WM_NORMAL_HINTS |
    sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\)/\1x\2/p; s/.*maximum size: \([0-9]*\) by \([0-9]*\)/\1x\2/p' |
    tr '\n' ' ' | sed 's/ $//'
}

# click_in_window ID X Y: a left click at X,Y inside the window.
click_in_window() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# send_close_request ID: what a window manager sends when the user closes a
# window from its title bar or with its keystroke (WM_DELETE_WINDOW).
send_close_request() {
  python3 - "$1" <<'PYTHON'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to the size of an XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(ClientMessage)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
window = int(sys.argv[1], 0)
CLIENT_MESSAGE = 33
event = ClientMessage(type=CLIENT_MESSAGE, window=window, format=32,
                      message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
    sys.exit("XSendEvent failed")
x11.XSync(display, 0)
PYTHON
}

# Screenshots, taken from the screen as it is shown.

# screenshot ID FILE: the window's area of the screen, as PNG.
screenshot() {
  window_geometry "$1"
  import -window root -crop "${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}" +repage "$2"
}

# screenshot_screen FILE: the whole screen.
screenshot_screen() { import -window root "$1"; }

# region_digest ID X Y WIDTH HEIGHT: a checksum of that part of the window as shown.
region_digest() {
  window_geometry "$1"
  import -window root -crop "${4}x${5}+$((WINDOW_X + $2))+$((WINDOW_Y + $3))" rgb:- | md5sum | cut -d' ' -f1
}

# region_colours ID X Y WIDTH HEIGHT: how many colours that part shows (1: nothing drawn yet).
region_colours() {
  window_geometry "$1"
  import -window root -crop "${4}x${5}+$((WINDOW_X + $2))+$((WINDOW_Y + $3))" +repage -format '%k' info:
}

# Map notifications: which windows were shown at all, even briefly.

# map_monitor_start FILE: records every top-level window mapped from now on.
map_monitor_start() {
  stdbuf -oL xev -root -event substructure >"$1" 2>&1 &
  MAP_MONITOR_PID=$!
  e2e_track "$MAP_MONITOR_PID"
  wait_until 30 connected_to_x "$MAP_MONITOR_PID" || fail "xev did not start"
}

connected_to_x() {
  local fd
  for fd in "/proc/$1"/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == socket:* ]] && return 0
  done
  return 1
}

map_monitor_stop() {
  kill "$MAP_MONITOR_PID" 2>/dev/null || true
  wait "$MAP_MONITOR_PID" 2>/dev/null || true
}

# mapped_windows FILE: the IDs (hexadecimal) of the windows mapped while recording.
mapped_windows() {
  grep -A1 '^MapNotify' "$1" | grep -o 'event 0x[0-9a-f]*, window 0x[0-9a-f]*' | awk '{print $4}' | sort -u
}

# The updater's window: banner on top, message area, gauge, and the Quit
# button at the bottom right.

# updater_quit_area ID: sets QUIT_X QUIT_Y QUIT_WIDTH QUIT_HEIGHT, a part of the
# window inside the Quit button whatever the length of its label.
updater_quit_area() {
  window_geometry "$1"
  QUIT_WIDTH=40 QUIT_HEIGHT=20
  QUIT_X=$((WINDOW_WIDTH - 8 - QUIT_WIDTH)) QUIT_Y=$((WINDOW_HEIGHT - 10 - QUIT_HEIGHT))
}

updater_press_quit() {
  updater_quit_area "$1"
  click_in_window "$1" $((QUIT_X + QUIT_WIDTH / 2)) $((QUIT_Y + QUIT_HEIGHT / 2))
}

updater_quit_drawn() {
  updater_quit_area "$1"
  [[ $(region_colours "$1" "$QUIT_X" "$QUIT_Y" "$QUIT_WIDTH" "$QUIT_HEIGHT") -gt 1 ]]
}

# updater_quit_look ID: a checksum of how the Quit button looks right now,
# once it is drawn and steady.
updater_quit_look() {
  wait_until 30 updater_quit_drawn "$1" || fail "the Quit button was not drawn"
  local before="" after deadline=$((SECONDS + 30))
  after=$(region_digest "$1" "$QUIT_X" "$QUIT_Y" "$QUIT_WIDTH" "$QUIT_HEIGHT")
  until [[ $before == "$after" ]]; do
    ((SECONDS < deadline)) || fail "the Quit button never stopped changing"
    before=$after
    sleep 0.3
    after=$(region_digest "$1" "$QUIT_X" "$QUIT_Y" "$QUIT_WIDTH" "$QUIT_HEIGHT")
  done
  echo "$after"
}

# updater_quit_changed ID LOOK: the Quit button no longer looks as LOOK.
updater_quit_changed() {
  updater_quit_area "$1"
  [[ $(region_digest "$1" "$QUIT_X" "$QUIT_Y" "$QUIT_WIDTH" "$QUIT_HEIGHT") != "$2" ]]
}

# updater_window_text ID: everything the message area shows, byte for byte.
# It clicks into the message area and selects all of it, which moves the
# insertion point: use it only once the run has written its final text.
updater_window_text() {
  window_geometry "$1"
  click_in_window "$1" $((WINDOW_WIDTH / 2)) $((WINDOW_HEIGHT / 2))
  xdotool key --clearmodifiers ctrl+a
  wait_until 30 selection_ready || fail "the message area's text could not be selected"
  timeout 30 xclip -o -selection primary
}

selection_ready() { [[ -n $(timeout 30 xclip -o -selection primary 2>/dev/null) ]]; }
