#!/usr/bin/env bash
# A German installation on Windows shows the whole run in German, the window's
# title and the Quit button's label included.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin german_run
# A prefix that plays Windows 10: the manifest's list of supported systems lets
# the version query answer 10.0 instead of the 6.2 that programs without it get.
wine_quiet winecfg -v win10

new_content
script '<add><file>%usr%\karte.dat</file></add>'
content_file user/karte.dat 'Karte'
publish_update "$SERVER_ROOT" 11 'Update 11 - Karte' update11.zip "$CONTENT"
win_sandbox_create "$SANDBOX" 10 'Update 10' deutsch
cp "$PRG/update.exe" "$PRG/update_.exe"

UPDATER_TITLE=$UPDATER_TITLE_DE
updater_start update_.exe
UPDATER_SHOT=german updater_finish
[[ $WINDOW_QUIT_LABEL == Beenden ]] || fail "the Quit button's label is '$WINDOW_QUIT_LABEL'"

expect_window_text "Online Update Version: 1.3
Der Update Vorgang wird vorbereitet ...
Rufe Informationen vom Update Server ab ... ok
Prüfe verfügbare Updates ... ok

Aktuell installierte Version: 10
Zuletzt durchgeführtes Update:
Update 10

Verfügbare Updates:
Update 11 - Karte         Größe: 0.00 MB

Lade Update \"Update 11 - Karte\" herunter ... ok
Führe Update durch ... ok

Das Update wurde erfolgreich durchgeführt.
Drücken Sie auf 'Beenden' und starten Sie TOMBAL wie gewohnt."
grep -q $'^|  Online Update Version: 1.3\r$' "$DATA/Update/Logs/11.txt" || fail "the log header is not German"
grep -q $'^|  OS       : 10.0\r$' "$DATA/Update/Logs/11.txt" || fail "the version query did not answer Windows 10"
[[ $(cat "$DATA/karte.dat") == Karte ]] || fail "the update was not installed"
note "passed"
