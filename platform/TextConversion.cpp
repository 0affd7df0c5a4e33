/*
 * Converts between wide text, ISO 8859-1 bytes and UTF-8, one character at a time. Wide text is
 * treated as UTF-16 where wchar_t has two bytes and as UTF-32 otherwise, fixed at compile time by
 * kWideIsUtf16; surrogate pairs are joined on the way in and split on the way out. Invalid input
 * never stops a conversion: it becomes U+FFFD for UTF-8 and '?' for Latin-1.
 */
#include "platform/TextConversion.h"

namespace tombal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
  // Values beyond Unicode and lone surrogates cannot be encoded, so they are written as the three
  // bytes of U+FFFD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  // On UTF-16 a character above U+FFFF becomes a pair: U+1F600 minus 0x10000 is 0xF600, giving
  // 0xD83D and 0xDE00.
  if (kWideIsUtf16 && c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

// Decodes one UTF-8 sequence at bytes[i], advancing i; overlong forms,
// surrogates and cut-off sequences give U+FFFD for their first byte.
char32_t NextUtf8(const std::string& bytes, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(bytes[i++]);
  if (lead < 0x80) return lead;
  // Leads 0x80 to 0xC1 get length 0: continuation bytes cannot start a sequence, and 0xC0 and 0xC1
  // could only start overlong two-byte forms. Leads 0xF5 and above reach 3 here and are refused on
  // the next line.
  int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || lead >= 0xF5) return kReplacement;
  // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t c = lead & (0x7F >> length);
  std::size_t j = i;
  for (int k = 1; k < length; ++k, ++j) {
    // On any failure i stays just past the lead, so the following bytes are decoded again on their
    // own; a stray continuation byte then gives one more U+FFFD.
    if (j >= bytes.size() || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
  }
  const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 exceeds 0x10FFFF.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  // i moves past the continuation bytes only once the whole sequence is accepted.
  i = j;
  return c;
}

}  // namespace

std::wstring FromLatin1(const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (unsigned char byte : bytes) text.push_back(static_cast<wchar_t>(byte));
  return text;
}

std::string ToLatin1(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<char32_t>(text[i]);
    // A UTF-16 surrogate pair is one character, so one '?'.
    if (kWideIsUtf16 && IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    // U+00E9 stays the byte 0xE9; U+20AC becomes '?'.
    bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return bytes;
}

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (kWideIsUtf16 && IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired surrogate skips this
      // and AppendUtf8 turns it into U+FFFD.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring FromUtf8(const std::string& bytes) {
  std::wstring out;
  // Enough in every case: each character takes at least one byte, and four bytes give at most two
  // UTF-16 units.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) AppendWide(out, NextUtf8(bytes, i));
  return out;
}

}  // namespace tombal
