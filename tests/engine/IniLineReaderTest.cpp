/*
 * Checks that ForEachIniLine cuts a file into the pieces that reads of at most 99 bytes into a
 * 100-byte buffer would give. Each piece ends after a line feed or at 99 bytes, line ends and NUL
 * bytes are kept, and a last line without an end is passed on as it is.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/IniLineReader.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

struct PieceCase {
  const char* name;
  std::string content;
  std::vector<std::string> pieces;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

// A 98-byte line plus CR LF is 100 bytes: the first piece takes the 98 bytes and the CR, 99 in
// all, and the LF comes alone.
const std::string k98(98, 'a');
const std::string k99(99, 'b');

const PieceCase kPieceCases[] = {
    {"EmptyFile", "", {}},
    {"LinesKeepTheirEnds", "one\r\ntwo\n\r\n", {"one\r\n", "two\n", "\r\n"}},
    {"LastLineWithoutEnd", "one\r\ntwo", {"one\r\n", "two"}},
    {"NinetyNineBytesWithLineFeedSplitBeforeIt", k98 + "\r\n", {k98 + "\r", "\n"}},
    {"NinetyNineBytesEndingInLineFeedStayWhole", std::string(98, 'c') + "\n", {std::string(98, 'c') + "\n"}},
    {"LongLineInPiecesOfNinetyNine", k99 + k99 + "tail\r\n", {k99, k99, "tail\r\n"}},
    {"ExactlyNinetyNineAtEndOfFile", k99, {k99}},
    {"NulBytesKept", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    {"ManyPiecesInALargeFile", std::string(4100, 'x') + "\nyz",
     [] {
       // 4100 x's give 41 full pieces of 99, which is 4059 bytes, leaving 41 x's that end with the
       // line feed, and then yz with no end.
       std::vector<std::string> pieces(41, std::string(99, 'x'));
       pieces.push_back(std::string(4100 - 41 * 99, 'x') + "\n");
       pieces.push_back("yz");
       return pieces;
     }()},
};

class IniLineReaderTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(IniLineReaderTest, SplitsLikeALineReadIntoAHundredByteBuffer) {
  TempDir dir;
  WriteFileBytes(dir.Join("file.ini"), GetParam().content);
  auto file = InputFile::Open(ToOsPath(dir.Prefix() + L"file.ini"));
  ASSERT_TRUE(file);
  std::vector<std::string> pieces;
  ForEachIniLine(*file, [&](const std::string& piece) { pieces.push_back(piece); });
  EXPECT_EQ(pieces, GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Files, IniLineReaderTest, ::testing::ValuesIn(kPieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal
