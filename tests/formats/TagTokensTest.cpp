/*
 * Checks TagTokens as a list of wide strings. Any character, from NUL up to U+10FFFF and including
 * lone surrogates, must come back as it was stored. The tests also show how the open token is
 * built, trimmed, closed or dropped.
 */
#include "formats/TagTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tombal {
namespace {

// Every length of the compact form and its edges come back unchanged,
// unpaired surrogates included.
TEST(TagTokensTest, EveryCharacterComesBackAsItWent) {
  // The values sit on each side of 0x7F, 0x7FF and 0xFFFF and at both ends of the surrogate range.
  // The casts need a wchar_t wide enough for 0x10FFFF.
  const std::wstring characters[] = {
      L"", L"a", std::wstring(1, L'\0'), L"\x7F", L"\x80", L"\xFC", L"\x7FF", L"\x800", L"\xD800", L"\xDFFF",
      L"\xFFFD", L"\xFFFF", std::wstring(1, static_cast<wchar_t>(0x10000)),
      std::wstring(1, static_cast<wchar_t>(0x10FFFF)), L"Gr\xFC\xDF" L"e \x20AC \U0001F600"};
  TagTokens tokens;
  for (const auto& token : characters) tokens.push_back(token);

  ASSERT_EQ(tokens.size(), std::size(characters));
  for (std::size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i], characters[i]) << i;
  // Iterating must give the same strings as indexing.
  EXPECT_EQ(std::vector<std::wstring>(tokens.begin(), tokens.end()),
            std::vector<std::wstring>(std::begin(characters), std::end(characters)));
}

TEST(TagTokensTest, OpenTokenIsTrimmedClosedOrDropped) {
  TagTokens tokens;
  tokens.AppendToOpenToken(L" value \xFC\r\n\t ");
  // Only trailing characters go: the CR, LF, tab and blank are removed, the leading blank stays,
  // and the first token becomes " value ü".
  tokens.TrimOpenToken();
  tokens.CloseOpenToken();
  // "\r\n" trims to nothing, and closing it then keeps an empty token.
  tokens.AppendToOpenToken(L"\r\n");
  tokens.TrimOpenToken();  // only the open token's characters go
  tokens.CloseOpenToken();
  tokens.AppendToOpenToken(L"cut off");
  // Dropped, so "cut off" never becomes a token.
  tokens.DropOpenToken();

  EXPECT_EQ(tokens, (TagTokens{L" value \xFC", L""}));
}

TEST(TagTokensTest, ClearEmptiesTheList) {
  TagTokens tokens{L"<", L"a"};
  // After clear, the list equals a default-constructed one.
  tokens.clear();
  EXPECT_TRUE(tokens.empty());
  EXPECT_EQ(tokens, TagTokens{});
}

}  // namespace
}  // namespace tombal
