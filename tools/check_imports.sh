#!/usr/bin/env bash
# Fails unless every DLL the given Windows programs import is one of Windows'
# own: check_imports.sh EXE... (default build-windows/update.exe). A DLL that
# only comes with a toolchain or a library (libstdc++-6.dll, zlib1.dll,
# libgcrypt-20.dll, libwinpthread-1.dll, ...) would have to be shipped beside
# the exe, which is what the static build avoids.
set -euo pipefail
(($#)) || set -- "$(dirname "$0")/../build-windows/update.exe"
system_dll='^(kernel32|user32|gdi32|shell32|advapi32|ws2_32|comctl32|comdlg32|ole32|oleaut32|shlwapi|uxtheme|version|crypt32|bcrypt|msvcrt|ucrtbase|ntdll|winmm|rpcrt4|secur32|iphlpapi|dnsapi|userenv|imm32|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for exe in "$@"; do
  if [[ ! -f $exe ]]; then
    echo "$exe: no such file" >&2
    status=1
    continue
  fi
  mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  if ((${#dlls[@]} == 0)); then
    echo "$exe: no import table found" >&2
    status=1
    continue
  fi
  for dll in "${dlls[@]}"; do
    if [[ ${dll,,} =~ $system_dll ]]; then
      echo "$exe: $dll"
    else
      echo "$exe: $dll is not a Windows system DLL" >&2
      status=1
    fi
  done
done
exit $status
