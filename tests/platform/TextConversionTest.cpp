/*
 * Checks the text conversions in both directions. Latin-1 maps each byte to the character with the
 * same code. The UTF-8 cases come from a table and must round-trip exactly. Malformed UTF-8
 * decodes to replacement characters instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/TextConversion.h"

namespace tombal {
namespace {

TEST(TextConversionTest, Latin1IsByteForCharacter) {
  std::string every;
  // All 256 byte values, including the NUL at 0, so the size check below also proves that nothing
  // stops at an embedded zero.
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::wstring text = FromLatin1(every);
  ASSERT_EQ(text.size(), 256u);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(static_cast<int>(text[code]), code);
  EXPECT_EQ(ToLatin1(text), every);
}

TEST(TextConversionTest, CharactersBeyondLatin1BecomeQuestionMarks) {
  // Each of the three characters above 255 becomes one '?', so five characters give five bytes.
  EXPECT_EQ(ToLatin1(L"a\u0100b\u03A9\U0001F600"), "a?b??");
}

struct Utf8Case {
  const char* name;
  std::wstring text;
  std::string utf8;
};

// gtest prints a failing parameter through this, so only its short name appears and not the wide
// strings.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

// BeyondBasicPlane expects one four-byte sequence for that character and a single character back.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", L"/srv/tombal/Update.ini", "/srv/tombal/Update.ini"},
    {"Latin1", L"B\u00FCro f\u00FCr", "B\xC3\xBCro f\xC3\xBCr"},
    {"BasicPlane", L"\u03A9\u65E5", "\xCE\xA9\xE6\x97\xA5"},
    {"BeyondBasicPlane", L"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
    {"Empty", L"", ""},
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ConvertsBothWays) {
  EXPECT_EQ(ToUtf8(GetParam().text), GetParam().utf8);
  EXPECT_EQ(FromUtf8(GetParam().utf8), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each rejected byte gets its own U+FFFD: the two bytes of the overlong slash give two, the three
// of the surrogate give three, and the two bytes left of the cut-off sequence give two.
TEST(TextConversionTest, BrokenUtf8BecomesReplacementCharacters) {
  // A stray continuation byte, an overlong '/', an encoded surrogate and a cut-off sequence.
  EXPECT_EQ(FromUtf8("a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE6\x97"), L"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD");
}

}  // namespace
}  // namespace tombal
