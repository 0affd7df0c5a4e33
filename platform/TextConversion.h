#pragma once
#include <string>

namespace tombal {

// File contents and the network speak 8-bit text where each byte is the
// character of the same code (ISO 8859-1).
std::wstring FromLatin1(const std::string& bytes);

// Characters beyond U+00FF have no byte of their own; they become '?'.
std::string ToLatin1(const std::wstring& text);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// The form in which a path reaches the OS: backslashes become '/', and the
// name is UTF-8 so that any character works.
std::string ToOsPath(const std::wstring& path);

}  // namespace tombal
