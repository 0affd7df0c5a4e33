/*
 * Turns wide text into tag-file bytes in one of two ways. The 8-bit form goes through ToLatin1.
 * The UTF-16 form starts with an FF FE mark and stores each unit low byte first, writing
 * characters above 0xFFFF as surrogate pairs.
 */
#include "tests/formats/TagFileBytes.h"

#include "platform/TextConversion.h"

namespace tombal::testing {

namespace {

void AppendUnit(std::string& bytes, unsigned unit) {
  bytes.push_back(static_cast<char>(unit & 0xFF));
  bytes.push_back(static_cast<char>(unit >> 8));
}

std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    auto code = static_cast<unsigned>(c);
    if (code > 0xFFFF) {
      // For U+1F600, code - 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00, stored as
      // 3D D8 00 DE.
      AppendUnit(bytes, 0xD800 + ((code - 0x10000) >> 10));
      AppendUnit(bytes, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      AppendUnit(bytes, code);
    }
  }
  return bytes;
}

}  // namespace

std::string TagFileBytes(const std::wstring& text, TagFileEncoding encoding) {
  return encoding == TagFileEncoding::Utf16 ? Utf16Bytes(text) : ToLatin1(text);
}

}  // namespace tombal::testing
