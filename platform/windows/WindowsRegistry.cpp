#include "platform/windows/WindowsRegistry.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace tombal {

namespace {

const std::wstring kLocalMachine = L"HKEY_LOCAL_MACHINE\\";

}  // namespace

// The product's installer is a 32-bit program, so its values live in the
// 32-bit view, which a 64-bit program reaches only by asking for it.
bool ReadRegistryString(const std::wstring& key, const std::wstring& name, std::wstring& value,
                        std::size_t bufferChars) {
  if (!key.starts_with(kLocalMachine) || bufferChars == 0) return false;
  const std::wstring subkey = key.substr(kLocalMachine.size());
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
    return false;
  std::vector<wchar_t> buffer(bufferChars, L'\0');
  DWORD size = static_cast<DWORD>(bufferChars * sizeof(wchar_t));
  const LONG result =
      RegQueryValueExW(opened, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) return false;
  // A value stored without its terminator may fill the buffer exactly; it is
  // then one character too long.
  const std::size_t filled = size / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < filled && buffer[length] != L'\0') ++length;
  if (length == bufferChars) return false;
  value.assign(buffer.data(), length);
  return true;
}

}  // namespace tombal
