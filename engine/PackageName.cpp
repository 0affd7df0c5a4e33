/*
 * Checks that a name from the version list is a bare file name, and turns it into the server path
 * of that package.
 */
#include "engine/PackageName.h"

#include <algorithm>

namespace tombal {

namespace {

bool IsControlCharacter(wchar_t c) { return c < L' ' || c == 0x7F; }

}  // namespace

bool IsPlainPackageName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos &&
         std::none_of(name.begin(), name.end(), IsControlCharacter);
}

std::string PackageServerPath(const std::wstring& name) {
  std::string path = "/autoupdate/updates/";
  for (wchar_t c : name) path.push_back(static_cast<unsigned long>(c) <= 0x7F ? static_cast<char>(c) : '_');
  return path;
}

}  // namespace tombal
