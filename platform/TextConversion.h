#pragma once
#include <string>

namespace tombal {

// File contents and the network speak 8-bit text where each byte is the
// character of the same code (ISO 8859-1).
std::wstring FromLatin1(const std::string& bytes);

// Characters beyond U+00FF have no byte of their own; they become '?'.
std::string ToLatin1(const std::wstring& text);

// Wide text is UTF-32 on Linux and UTF-16 on Windows; both convert to and from
// UTF-8. Broken sequences become U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

}  // namespace tombal
