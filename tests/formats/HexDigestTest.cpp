/*
 * ParseSha256Hex accepts exactly 64 hex digits in either case and returns 32 bytes, the first byte
 * from the first two digits. ToHex gives back the lowercase text. Empty input, 63 or 65
 * characters, a leading blank, a non-hex letter, "0x" and a non-ASCII digit are all rejected.
 */
#include <gtest/gtest.h>

#include <cwctype>

#include "formats/HexDigest.h"

namespace tombal::testing {
namespace {

const std::wstring kDigest = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(HexDigestTest, SixtyFourDigitsInEitherCaseGiveTheDigest) {
  std::wstring upper = kDigest;
  // The uppercase copy must parse to the very same bytes as the lowercase one.
  for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  const auto lower = ParseSha256Hex(kDigest);
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ((*lower)[0], 0xba);
  EXPECT_EQ((*lower)[31], 0xad);
  EXPECT_EQ(ParseSha256Hex(upper), lower);
  EXPECT_EQ(ToHex(*lower), kDigest);
}

TEST(HexDigestTest, AnythingElseIsNoDigest) {
  // Each text is malformed in one way; the size is printed on failure to tell the cases apart.
  for (const std::wstring& text : {std::wstring(), kDigest.substr(1), kDigest + L"0", L" " + kDigest.substr(1),
                                   kDigest.substr(0, 63) + L"g", kDigest.substr(0, 62) + L"0x",
                                   kDigest.substr(0, 63) + L"\u0660"})
    EXPECT_FALSE(ParseSha256Hex(text).has_value()) << text.size();
}

}  // namespace
}  // namespace tombal::testing
