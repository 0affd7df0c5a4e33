# shellcheck shell=bash
# Functions for end-to-end runs of the Windows update.exe under Wine, on top of
# the Linux end-to-end helpers (tests/e2e/lib.sh, updater_lib.sh): the same X
# server, nginx, packages and listings, with a Wine prefix of the test's own,
# the install folders in the Wine registry, and the window read through
# e2e_WindowProbe.exe. Expects TOMBAL_BUILD_DIR (build-windows),
# TOMBAL_SOURCE_DIR and TOMBAL_E2E_TOOLS (the folder of the helper programs).
E2E_LIB=$TOMBAL_SOURCE_DIR/tests/e2e
source "$E2E_LIB/lib.sh"
source "$E2E_LIB/updater_lib.sh"

WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
UPDATER_TITLE_EN="TOMBAL PAQ² online update"
UPDATER_TITLE_DE="TOMBAL PAQ² Online-Update"

# wine_run_begin NAME: run_begin (test folder, X server, nginx), then a Wine
# prefix of the test's own with one wineserver kept running for the whole test.
wine_run_begin() {
  run_begin "$1"
  trap wine_end EXIT
  export WINEPREFIX=$E2E_TMP/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p
  "$WINE" wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || fail "the Wine prefix could not be made"
  # Wine draws the title bar itself, as Windows would, since no window manager runs.
  wine_quiet reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
}

# Ends every process of the test's prefix, then its wineserver, before the
# prefix is removed.
wine_end() {
  wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
  e2e_end
}

wine_quiet() { "$WINE" "$@" >>"$E2E_TMP/wine.log" 2>&1; }

# winpath PATH: the Windows name of a Linux path (drive Z: is the Linux root).
winpath() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

# registry_set NAME VALUE: a value of the product's key, where a 32-bit program finds it.
registry_set() {
  wine_quiet reg add 'HKLM\SOFTWARE\TOMBAL\Simulator' /v "$1" /t REG_SZ /d "$2" /reg:32 /f ||
    fail "could not write $1 into the registry"
}

# win_sandbox_create DIR VERSION LAST_UPDATE_NAME [deutsch]: the sandbox of
# tools/sandbox.sh with the Windows update.exe (or $UPDATER_EXE), its folders
# in the registry.
win_sandbox_create() {
  local dir=$1
  sandbox_create "$dir" "${UPDATER_EXE:-$TOMBAL_BUILD_DIR/update.exe}" "$2" "$3" "${4:-english}"
  rm "$dir/registry.ini"
  registry_set InstallPathPrg "$(winpath "$dir/prg/")"
  registry_set InstallPathData "$(winpath "$dir/data/")"
  PRG_WIN=$(winpath "$dir/prg/")
  DATA_WIN=$(winpath "$dir/data/")
}

# Used by updater_start: the program under Wine, the server's name resolving to loopback.
win_run() { run_with_server_name "$WINE" "$(winpath "$1")"; }
UPDATER_WRAPPER=win_run
UPDATER_TITLE=$UPDATER_TITLE_EN

# probe TITLE text|state: what the window of that title shows (see WindowProbe.cpp).
probe() { "$WINE" "$TOMBAL_E2E_TOOLS/e2e_WindowProbe.exe" "$@" 2>/dev/null; }

quit_enabled() { [[ $(probe "$1" state) == quit=1* ]]; }

# The Windows window's Quit button: 3 pixels from the client area's right and
# bottom edges, 23 high at the system's default font; Wine's frame adds 3
# pixels on each side.
updater_quit_area() {
  window_geometry "$1"
  QUIT_WIDTH=40 QUIT_HEIGHT=14
  QUIT_X=$((WINDOW_WIDTH - 6 - 8 - QUIT_WIDTH)) QUIT_Y=$((WINDOW_HEIGHT - 6 - 4 - QUIT_HEIGHT))
}

# updater_attach TITLE: the visible window of that title as the updater's
# ($UPDATER_WINDOW, $UPDATER_PID, $UPDATER_TITLE).
updater_attach() {
  UPDATER_TITLE=$1
  UPDATER_WINDOW=$(wait_for_window_named 90 "$1")
  UPDATER_PID=$(window_pid "$UPDATER_WINDOW")
  e2e_track "$UPDATER_PID"
}

# read_window_text: $WINDOW_TEXT_CRLF, $WINDOW_TEXT and $WINDOW_QUIT_LABEL, as
# updater_finish describes; false when the window did not answer.
read_window_text() {
  WINDOW_TEXT_CRLF=$(probe "$UPDATER_TITLE" text && echo .) || return 1
  WINDOW_TEXT_CRLF=${WINDOW_TEXT_CRLF%.}
  WINDOW_TEXT=$(printf '%s' "$WINDOW_TEXT_CRLF" | tr -d '\r')
  WINDOW_QUIT_LABEL=$(probe "$UPDATER_TITLE" label) || return 1
}

# updater_finish [SECONDS]: waits for Quit to be enabled, keeps a screenshot,
# reads the message area exactly ($WINDOW_TEXT_CRLF; $WINDOW_TEXT has LF line
# ends) and the Quit button's label ($WINDOW_QUIT_LABEL), presses Quit and
# waits for the program to end.
updater_finish() {
  local limit=${1:-240}
  wait_until "$limit" quit_enabled "$UPDATER_TITLE" || fail "Quit was not enabled within $limit s"
  sleep 0.5
  screenshot "$UPDATER_WINDOW" "$E2E_ARTIFACTS/${UPDATER_SHOT:-window}.png"
  wait_until 60 read_window_text || fail "the window's texts could not be read"
  updater_press_quit "$UPDATER_WINDOW"
  wait_until 60 process_gone "$UPDATER_PID" || fail "the updater did not end when Quit was pressed"
}

# expect_window_text EXPECTED: the message area holds EXPECTED (written with LF
# line ends), byte for byte with CR LF line ends.
expect_window_text() {
  expect_text "${1//$'\n'/$'\r\n'}" "$WINDOW_TEXT_CRLF" "the window's report"
}

# The shared scenarios' check of the report: byte for byte, as above.
expect_report() { expect_window_text "$1"; }

updater_run() {
  updater_start "$1"
  updater_finish "${2:-240}"
}

# The Windows path of a file below the program or data folder.
prg_path() { printf '%s%s' "$PRG_WIN" "$1"; }
data_path() { printf '%s%s' "$DATA_WIN" "$1"; }

