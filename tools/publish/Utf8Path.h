#pragma once
#include <filesystem>
#include <string>

namespace tombal::publish {

// update-publish keeps its paths as UTF-8 text; these turn them into the OS's
// paths and back (a narrow path would be in the ANSI code page on Windows).
inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tombal::publish
