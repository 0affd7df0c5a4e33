#pragma once
#include <filesystem>
#include <string>

namespace tombal {

// A path in the form the OS calls take: UTF-8 with '/' on Linux, the program's
// own UTF-16 text with backslashes on Windows.
using OsPath = std::filesystem::path::string_type;

OsPath ToOsPath(const std::wstring& path);

}  // namespace tombal
