/*
 * Keeps every token's characters as UTF-8-style bytes in one shared deque, with ends_ holding each
 * token's end offset. The open token is whatever follows the last end: the tokenizer appends,
 * trims or drops there, and CloseOpenToken fixes it. operator[] decodes a token on each call,
 * while Count compares encoded bytes without decoding.
 */
#include "formats/TagTokens.h"

#include <algorithm>
#include <string>

namespace tombal {

namespace {

// The UTF-8 scheme applied to each code unit on its own: exact for every
// value up to 0x7FFFFFFF, surrogates included.
template <typename Bytes>
void AppendCodeUnit(Bytes& bytes, std::uint32_t unit) {
  if (unit < 0x80) {
    bytes.push_back(static_cast<char>(unit));
    return;
  }
  // For example, 0xE9 needs one following byte: the lead is 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 |
  // 0x29 = 0xA9.
  int following = unit < 0x800 ? 1 : unit < 0x10000 ? 2 : unit < 0x200000 ? 3 : unit < 0x4000000 ? 4 : 5;
  bytes.push_back(static_cast<char>(((0xFF << (7 - following)) & 0xFF) | (unit >> (6 * following))));
  for (int shift = 6 * (following - 1); shift >= 0; shift -= 6) {
    bytes.push_back(static_cast<char>(0x80 | ((unit >> shift) & 0x3F)));
  }
}

int FollowingBytes(unsigned char lead) {
  int ones = 0;
  while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
  // A lead with n leading one bits has n - 1 following bytes, and an ASCII byte has none.
  return ones == 0 ? 0 : ones - 1;
}

bool IsLineWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TagTokens::TagTokens(std::initializer_list<std::wstring_view> tokens) {
  for (std::wstring_view token : tokens) push_back(token);
}

std::wstring TagTokens::operator[](std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  const std::size_t end = ends_[index];
  std::wstring token;
  token.reserve(end - begin);
  for (std::size_t next = begin; next < end;) {
    const auto lead = static_cast<unsigned char>(bytes_[next++]);
    const int following = FollowingBytes(lead);
    // The mask keeps the lead's payload bits: for 0xC3 it is 0x1F, giving 3, then 3 << 6 | 0x29 =
    // 0xE9.
    std::uint32_t unit = following == 0 ? lead : lead & (0x3Fu >> following);
    for (int i = 0; i < following; ++i) unit = unit << 6 | (static_cast<unsigned char>(bytes_[next++]) & 0x3Fu);
    token.push_back(static_cast<wchar_t>(unit));
  }
  return token;
}

void TagTokens::push_back(std::wstring_view token) {
  AppendToOpenToken(token);
  CloseOpenToken();
}

std::size_t TagTokens::Count(std::wstring_view token) const {
  std::string wanted;
  for (wchar_t c : token) AppendCodeUnit(wanted, static_cast<std::uint32_t>(c));
  std::size_t count = 0;
  std::size_t begin = 0;
  for (std::uint32_t end : ends_) {
    // Byte lengths are compared first, so a token of another length costs no byte comparison.
    if (end - begin == wanted.size() && std::equal(wanted.begin(), wanted.end(), bytes_.begin() + begin)) ++count;
    begin = end;
  }
  return count;
}

void TagTokens::clear() {
  // Swapping with empty deques gives up their memory as well as their contents.
  std::deque<char>().swap(bytes_);
  std::deque<std::uint32_t>().swap(ends_);
}

void TagTokens::AppendToOpenToken(std::wstring_view characters) {
  for (wchar_t c : characters) AppendCodeUnit(bytes_, static_cast<std::uint32_t>(c));
}

// Continuation bytes are never white space, so trimming bytes is exact.
void TagTokens::TrimOpenToken() {
  while (bytes_.size() > OpenTokenStart() && IsLineWhiteSpace(bytes_.back())) bytes_.pop_back();
}

void TagTokens::CloseOpenToken() { ends_.push_back(static_cast<std::uint32_t>(bytes_.size())); }

// Only bytes after the last end are removed, so closed tokens and ends_ stay untouched.
void TagTokens::DropOpenToken() { bytes_.resize(OpenTokenStart()); }

}  // namespace tombal
