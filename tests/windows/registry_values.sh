#!/usr/bin/env bash
# Writes the registry values the Windows platform tests read, into the Wine
# prefix given: registry_values.sh PREFIX. The product's key and the test key
# go to the 32-bit view, as the product's 32-bit installer writes them; one
# value goes to the 64-bit view only.
set -euo pipefail
prefix=$1
run() { "$(dirname "$0")/../../tools/wine_run.sh" "$prefix" "$@" >/dev/null; }
product='HKLM\SOFTWARE\TOMBAL\Simulator'
test='HKLM\SOFTWARE\TOMBAL\WindowsTest'
long=$(printf 'p%.0s' {1..255})
run reg add "$product" /v InstallPathPrg /d 'C:\TOMBAL\Programm\' /f /reg:32
run reg add "$product" /v InstallPathData /d "C:\\TOMBAL\\Daten $(printf '\xc3\x9c')\\" /f /reg:32
run reg add "$test" /v Exact259 /d "C:\\$long\\" /f /reg:32
run reg add "$test" /v TooLong260 /d "C:\\${long}p\\" /f /reg:32
run reg add "$test" /v Empty /d '' /f /reg:32
run reg add "$test" /v Wide /d "C:\\$(printf '\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5')\\" /f /reg:32
run reg add "$test" /v Only64BitView /d 'C:\64\' /f /reg:64
