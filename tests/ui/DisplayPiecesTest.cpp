#include "ui/DisplayPieces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tombal {
namespace {

using ::testing::ElementsAre;

std::vector<std::wstring> Pieces(const std::wstring& text, std::size_t maxPiece) {
  std::vector<std::wstring> pieces;
  for (std::wstring_view piece : SplitIntoDisplayPieces(text, maxPiece)) pieces.emplace_back(piece);
  return pieces;
}

std::wstring Repeated(std::wstring_view part, std::size_t times) {
  std::wstring text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

TEST(DisplayPiecesTest, TextUpToThePieceLengthStaysWhole) {
  EXPECT_THAT(Pieces(L"", 8), ElementsAre(L""));
  EXPECT_THAT(Pieces(L"ok\r\n", 8), ElementsAre(L"ok\r\n"));
  EXPECT_THAT(Pieces(L"12345678", 8), ElementsAre(L"12345678"));
}

// Whatever the text, the pieces joined are the text and none is longer than
// allowed: a control is never handed a long unbroken stretch at once.
TEST(DisplayPiecesTest, PiecesAreBoundedAndJoinToTheText) {
  struct Case {
    const char* what;
    std::wstring text;
  };
  const Case cases[] = {
      {"one unbroken word", L"Update 11 " + std::wstring(100000, L'x')},
      {"words", Repeated(L"word ", 20000)},
      {"lines", Repeated(L"line\r\n", 20000)},
      {"ideographs", Repeated(L"\x66F4\x65B0", 50000)},
      {"combining marks only", std::wstring(100000, L'\x0301')},
      {"carriage returns and line feeds", Repeated(L"\r\n", 50000)},
      {"surrogate pairs", Repeated(L"\xD83D\xDE00", 50000)},
  };
  constexpr std::size_t kMaxPiece = 256;
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    const auto pieces = SplitIntoDisplayPieces(text, kMaxPiece);
    std::wstring joined;
    for (std::wstring_view piece : pieces) {
      EXPECT_FALSE(piece.empty());
      EXPECT_LE(piece.size(), kMaxPiece);
      joined += piece;
    }
    EXPECT_EQ(joined, text);
    // Every piece but the last holds at least half the allowed characters.
    EXPECT_LE(pieces.size(), 2 * text.size() / kMaxPiece + 1);
  }
}

TEST(DisplayPiecesTest, CutsAfterALineFeedOrABlankInThePiecesSecondHalf) {
  EXPECT_THAT(Pieces(L"abcde fghij klmno", 8), ElementsAre(L"abcde ", L"fghij ", L"klmno"));
  EXPECT_THAT(Pieces(L"abc\r\ndefghij", 8), ElementsAre(L"abc\r\n", L"defghij"));
  EXPECT_THAT(Pieces(L"abcdef\r\nghijkl", 8), ElementsAre(L"abcdef\r\n", L"ghijkl"));
  // A blank in the first half would make short pieces: a letter is taken instead.
  EXPECT_THAT(Pieces(L"a bcdefghijklmn", 8), ElementsAre(L"a bcdefg", L"hijklmn"));
}

TEST(DisplayPiecesTest, AWordIsCutBeforeACharacterThatCombinesWithNothing) {
  // The ninth character is an accent on the eighth: the cut moves before the eighth.
  EXPECT_THAT(Pieces(L"abcdefge\x0301hij", 8), ElementsAre(L"abcdefg", L"e\x0301hij"));
  EXPECT_THAT(Pieces(L"\x66F4\x65B0\x66F4\x65B0\x66F4\x65B0\x66F4\x65B0\x66F4\x65B0", 8),
              ElementsAre(L"\x66F4\x65B0\x66F4\x65B0\x66F4\x65B0\x66F4\x65B0", L"\x66F4\x65B0"));
}

TEST(DisplayPiecesTest, NeitherACrLfNorASurrogatePairIsEverParted) {
  // No letter and no blank to cut at: the cut still keeps these together.
  const std::wstring marks(7, L'\x0301');
  const std::wstring fewerMarks(6, L'\x0301');
  EXPECT_THAT(Pieces(marks + L"\r\n" + fewerMarks, 8), ElementsAre(marks, L"\r\n" + fewerMarks));
  EXPECT_THAT(Pieces(marks + L"\xD83D\xDE00" + fewerMarks, 8), ElementsAre(marks, L"\xD83D\xDE00" + fewerMarks));
  EXPECT_THAT(Pieces(L"\x0301\x0301\x0301\x0301\x0301\x0301\x0301\x0301\x0301", 8),
              ElementsAre(std::wstring(8, L'\x0301'), L"\x0301"));
}

}  // namespace
}  // namespace tombal
