#pragma once
#include <cstddef>
#include <string>

namespace tombal {

// Reads one value of a key given as "HKEY_LOCAL_MACHINE\<subkey>", in the
// 32-bit view of the registry, into a buffer of bufferChars wide characters.
// False when the key or value is missing or the value does not fit with its
// terminator.
bool ReadRegistryString(const std::wstring& key, const std::wstring& name, std::wstring& value,
                        std::size_t bufferChars);

}  // namespace tombal
