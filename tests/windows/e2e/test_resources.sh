#!/usr/bin/env bash
# The Windows exe's resources, read with the system's own calls: the version
# resource names the product, version and company of the build settings; the
# application manifest asks for no elevation, declares Windows 7 to 11 and
# depends on common controls 6.
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"

wine_run_begin resources
setting() { sed -n "s/^$1:STRING=//p" "$TOMBAL_BUILD_DIR/CMakeCache.txt"; }
"$WINE" "$TOMBAL_E2E_TOOLS/e2e_ResourceProbe.exe" "$(winpath "$TOMBAL_BUILD_DIR/update.exe")" >"$E2E_TMP/resources.txt" 2>/dev/null ||
  fail "the exe lacks its version resource or its manifest"

expect_text "CompanyName=$(setting TOMBAL_COMPANY)
FileDescription=$(setting TOMBAL_PRODUCT_NAME)
FileVersion=1.3
InternalName=update
LegalCopyright=$(setting TOMBAL_NOTICE)
OriginalFilename=update.exe
ProductName=$(setting TOMBAL_PRODUCT_NAME)
ProductVersion=1.3
Fixed=1.3.0.0" "$(sed '/^Manifest:$/,$d' "$E2E_TMP/resources.txt")" "the version resource"

sed '1,/^Manifest:$/d' "$E2E_TMP/resources.txt" >"$E2E_TMP/manifest.xml"
python3 - "$E2E_TMP/manifest.xml" <<'PYTHON' || fail "the manifest is not as expected"
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
v1, v3 = "urn:schemas-microsoft-com:asm.v1", "urn:schemas-microsoft-com:asm.v3"
compat = "urn:schemas-microsoft-com:compatibility.v1"
levels = [e.get("level") for e in root.iter("{%s}requestedExecutionLevel" % v3)]
assert levels == ["asInvoker"], levels
systems = {e.get("Id") for e in root.iter("{%s}supportedOS" % compat)}
assert systems == {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}, systems
dependencies = [(e.get("name"), e.get("version"), e.get("publicKeyToken"))
                for e in root.iter("{%s}dependentAssembly" % v1) for e in e.iter("{%s}assemblyIdentity" % v1)]
assert dependencies == [("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df")], dependencies
PYTHON
note "passed"
