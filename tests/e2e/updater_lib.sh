# Functions for end-to-end runs of the real updater against nginx on loopback.
# Source after lib.sh; builds on tools/sandbox.sh for the installation and the server.
source "$TOMBAL_SOURCE_DIR/tools/sandbox.sh"

# run_begin NAME [PORT]: a test folder, an X server and an empty update server.
run_begin() {
  e2e_begin "$1"
  xvfb_start
  SERVER_ROOT=$E2E_TMP/server
  mkdir -p "$SERVER_ROOT/autoupdate"
  : >"$SERVER_ROOT/autoupdate/.entries"
  nginx_start "$SERVER_ROOT" "$E2E_TMP/nginx" "${2:-}"
  e2e_track "$NGINX_PID"
  SANDBOX=$E2E_TMP/sandbox
  DATA=$SANDBOX/data
  PRG=$SANDBOX/prg
}

# new_content: an empty folder for the next package's content ($CONTENT).
new_content() {
  CONTENT=$(mktemp -d "$E2E_TMP/content.XXXXXX")
}

# script LINE...: the package's update_script.vmq.
script() { printf '%s\r\n' "$@" >"$CONTENT/update_script.vmq"; }

# content_file ENTRY TEXT [MODE]: a file of the package, e.g. user/maps/town.dat.
content_file() {
  mkdir -p "$(dirname "$CONTENT/$1")"
  printf '%s' "$2" >"$CONTENT/$1"
  chmod "${3:-0644}" "$CONTENT/$1"
}

# updater_start PROGRAM: starts the sandbox's PROGRAM (update.exe or update_.exe)
# with the server's name resolving to loopback, and waits for the working copy's
# window ($UPDATER_WINDOW, $UPDATER_PID) and for its disabled Quit button.
updater_start() {
  local program=$1 title=${UPDATER_TITLE:-TOMBAL PAQ² online update}
  TOMBAL_REGISTRY=$SANDBOX/registry.ini ${UPDATER_WRAPPER:-run_with_server_name} "$PRG/$program" </dev/null >>"$E2E_TMP/updater.out" 2>&1 &
  e2e_track $!
  updater_attach "$title"
}

# updater_attach TITLE: takes the visible window of that title as the updater's.
updater_attach() {
  UPDATER_WINDOW=$(wait_for_window_named 60 "$1")
  UPDATER_PID=$(window_pid "$UPDATER_WINDOW")
  e2e_track "$UPDATER_PID"
  QUIT_DISABLED_LOOK=$(updater_quit_look "$UPDATER_WINDOW")
}

# updater_finish [SECONDS]: waits for Quit to be enabled, keeps a screenshot,
# reads the message area into $WINDOW_TEXT (line ends as LF), presses Quit and
# waits for the program to end.
updater_finish() {
  local limit=${1:-180}
  wait_until "$limit" updater_quit_changed "$UPDATER_WINDOW" "$QUIT_DISABLED_LOOK" ||
    fail "Quit was not enabled within $limit s"
  sleep 0.5
  screenshot "$UPDATER_WINDOW" "$E2E_ARTIFACTS/${UPDATER_SHOT:-window}.png"
  WINDOW_TEXT=$(updater_window_text "$UPDATER_WINDOW" | tr -d '\r')
  updater_press_quit "$UPDATER_WINDOW"
  wait_until 30 process_gone "$UPDATER_PID" || fail "the updater did not end when Quit was pressed"
}

updater_run() {
  updater_start "$1"
  updater_finish "${2:-180}"
}

# report_opening VERSION LAST_UPDATE: an English report's lines up to
# "Available updates:", for a list that was fetched and trusted.
report_opening() {
  printf '%s' "Online update version: 1.3
The update procedure is in preparation ...
Retrieving information from update server ... ok
Checking available updates ... ok

Actual installed version: $1
Last conducted update:
$2

Available updates:"
}

# expect_text EXPECTED ACTUAL WHAT: compares two texts, showing the difference.
expect_text() {
  [[ $1 == "$2" ]] && return 0
  diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") >&2 || true
  fail "$3 differs (< expected, > actual)"
}

# expect_report EXPECTED WHAT: the window's report ($WINDOW_TEXT) is EXPECTED.
expect_report() { expect_text "$1" "$WINDOW_TEXT" "$2"; }

# The path of a file below the program or data folder as the updater names it
# in its window and logs (the folder, then the script's backslashed path).
prg_path() { printf '%s/%s' "$PRG" "$1"; }
data_path() { printf '%s/%s' "$DATA" "$1"; }

# The build's support address, which the aborted text names.
support_address() { sed -n 's/^TOMBAL_SUPPORT_ADDRESS:STRING=//p' "$TOMBAL_BUILD_DIR/CMakeCache.txt"; }

# tree_listing DIR: every path below DIR, sorted, with its type, mode and content digest.
tree_listing() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m\n' | LC_ALL=C sort | while read -r path type mode; do
    if [[ $type == f ]]; then
      echo "$path $type $mode $(md5sum <"$path" | cut -c1-32)"
    else
      echo "$path $type $mode"
    fi
  done)
}

# log_body VERSION: the update's log without its nine header lines, LF line ends.
log_body() { tail -n +10 "$DATA/Update/Logs/$1.txt" | tr -d '\r'; }

# requests_for PATH: how often nginx was asked for PATH.
requests_for() { grep -c "GET [^ ]*$1 HTTP" "$NGINX_ACCESS_LOG" || true; }
