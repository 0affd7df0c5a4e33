#include "formats/TagTextDecoder.h"

#include <gtest/gtest.h>

namespace tombal {
namespace {

using namespace std::string_literals;

std::wstring DecodeInTwoPieces(std::string_view bytes, std::size_t split) {
  std::wstring text;
  TagTextDecoder decoder(text);
  if (decoder.Feed(bytes.substr(0, split))) decoder.Feed(bytes.substr(split));
  decoder.Finish();
  return text;
}

// A file is decoded while it is read, so a piece may end anywhere: inside the
// mark, inside a code unit, between the halves of a surrogate pair.
TEST(TagTextDecoderTest, DecodingInPiecesGivesTheSameTextWhereverTheyAreCut) {
  const struct {
    std::string bytes;
    std::wstring text;
  } files[] = {
      {"\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE\xFC\0"s, L"<a>\U0001F600\u00FC"},
      {"\xFF\xFEx\0\x3D\xD8y\0\x00\xDE!"s, L"x\uFFFDy\uFFFD"},
      {"\xFF\xFEx\0\x3D\xD8"s, L"x\uFFFD"},
      {"\xFF\xFEx\0\0\0y\0"s, L"x"},
      {"\xFFx\xFE\0y"s, L"\u00FFx\u00FE"},
      {"\xFF"s, L"\u00FF"},
  };
  for (const auto& file : files) {
    for (std::size_t split = 0; split <= file.bytes.size(); ++split) {
      SCOPED_TRACE(::testing::Message() << "bytes " << ::testing::PrintToString(file.bytes) << " cut at " << split);
      EXPECT_EQ(DecodeInTwoPieces(file.bytes, split), file.text);
    }
  }
}

TEST(TagTextDecoderTest, FeedReportsTheEndOfTheTextAtItsNul) {
  std::wstring text;
  TagTextDecoder decoder(text);
  EXPECT_TRUE(decoder.Feed("ab"));
  EXPECT_FALSE(decoder.Feed("c\0d"s));
  EXPECT_FALSE(decoder.Feed("e"));
  decoder.Finish();
  EXPECT_EQ(text, L"abc");
}

}  // namespace
}  // namespace tombal
