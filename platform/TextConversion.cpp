#include "platform/TextConversion.h"

#include <wx/string.h>

namespace tombal {

std::wstring FromLatin1(const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (unsigned char byte : bytes) text.push_back(static_cast<wchar_t>(byte));
  return text;
}

std::string ToLatin1(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) bytes.push_back(static_cast<unsigned long>(c) <= 0xFF ? static_cast<char>(c) : '?');
  return bytes;
}

std::string ToUtf8(const std::wstring& text) {
  return wxString(text).utf8_string();
}

std::wstring FromUtf8(const std::string& bytes) {
  return wxString::FromUTF8(bytes.data(), bytes.size()).ToStdWstring();
}

std::string ToOsPath(const std::wstring& path) {
  std::string os = ToUtf8(path);
  for (char& c : os)
    if (c == '\\') c = '/';
  return os;
}

}  // namespace tombal
