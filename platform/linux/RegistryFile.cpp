/*
 * Answers registry reads from an INI file, scanning it line by line each time and tracking whether
 * the current section names the wanted key.
 */
#include "platform/linux/RegistryFile.h"

#include <algorithm>
#include <cwctype>
#include <fstream>

#include "platform/TextConversion.h"

namespace tombal {

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::wstring WithoutLineEnd(std::wstring line) {
  while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
  return line;
}

}  // namespace

bool RegistryFile::Read(const std::wstring& key, const std::wstring& name, std::wstring& value,
                        std::size_t bufferChars) const {
  std::ifstream file(osPath_, std::ios::binary);
  if (!file) return false;
  bool inKey = false;
  std::string raw;
  while (std::getline(file, raw)) {
    std::wstring line = WithoutLineEnd(FromUtf8(raw));
    if (!line.empty() && line.front() == L'[') {
      // A header without a closing bracket matches no key and ends the previous one; lines before
      // any header never match.
      inKey = line.back() == L']' && SameName(line.substr(1, line.size() - 2), key);
      continue;
    }
    auto equals = line.find(L'=');
    // Everything after the first '=' is the value, spaces included; names are not trimmed before
    // comparing.
    if (!inKey || equals == std::wstring::npos || !SameName(line.substr(0, equals), name)) continue;
    std::wstring found = line.substr(equals + 1);
    // With bufferChars 260 a value may hold at most 259 characters. The first matching line
    // decides, so later duplicates are never seen.
    if (found.size() + 1 > bufferChars) return false;
    value = found;
    return true;
  }
  return false;
}

}  // namespace tombal
