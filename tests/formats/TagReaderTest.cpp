/*
 * Checks that TagReader turns tag files into tokens. Sample texts are written to a temporary
 * folder in both encodings by TagFileBytes, read back through a FakePlatform, and compared with
 * their expected tokens, while DecodeTagText must give back the same text. Other tests drive
 * TagTokenizer directly with text cut into pieces, feed raw byte files to check decoding, check
 * what a failed open or read leaves behind, and parse a cut-off update script read from disk.
 */
#include "formats/TagReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"
#include "formats/UpdateScript.h"
#include "platform/TextConversion.h"
#include "tests/formats/TagFileBytes.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FakePlatform;
using testing::TagFileBytes;
using testing::TagFileEncoding;
using testing::TempDir;
using testing::WriteFileBytes;
using namespace std::string_literals;

// A text paired with the tokens it must give. "<" and "</" are tokens of their own; a name or
// value follows "<" as the next token, while a closing tag's name is not kept.
struct SampleText {
  const char* name;
  std::wstring text;
  TagTokens tokens;
};

// Each sample also runs cut at every position and one character at a time, so its tokens must not
// depend on where pieces end.
const SampleText kSampleTexts[] = {
    {"NameAndValue", L"<name>value</name>", {L"<", L"name", L"value", L"</"}},
    {"EmptyElementHasNoValue", L"<name></name>", {L"<", L"name", L"</"}},
    {"ValueTrimmedInnerBlankKept", L"<name>  two words \r\n</name>", {L"<", L"name", L"two words", L"</"}},
    {"BlanksDroppedFromName", L"<na me>", {L"<", L"name"}},
    {"LineBreakKeptInName", L"<file\r\n>", {L"<", L"file\r\n"}},
    {"TabKeptInName", L"<a\tb>", {L"<", L"a\tb"}},
    {"ClosingNameNotKept", L"<a></wrong>", {L"<", L"a", L"</"}},
    {"NoAttributes", L"<file name=x>", {L"<", L"filename=x"}},
    {"LessThanInsideName", L"<a<b>", {L"<", L"a<b"}},
    {"EmptyName", L"<>", {L"<", L""}},
    {"CommentLineBetweenTags", L"<a>\r\n// note\r\n<b>", {L"<", L"a", L"<", L"b"}},
    {"CommentBeforeFirstTag", L"// <x>text</x>\n<a>", {L"<", L"a"}},
    {"CommentAtEndWithoutLineBreak", L"<a>// note <b>", {L"<", L"a"}},
    {"DoubleSlashInsideValue", L"<d>a//b</d>", {L"<", L"d", L"a//b", L"</"}},
    {"DoubleSlashInsideTag", L"<a//b>", {L"<", L"a//b"}},
    {"SingleSlashStartsValue", L"/x<a>", {L"/x", L"<", L"a"}},
    {"GreaterThanInsideValue", L"<v>a > b</v>", {L"<", L"v", L"a b", L"</"}},
    {"GreaterThanOutsideSkipped", L"> <a>", {L"<", L"a"}},
    {"CloseMarkerLandsInOpenValue", L"<v>abc></v>", {L"<", L"v", L"abc</"}},
    {"OpenMarkerLandsInOpenValue", L"<v>abc><w>", {L"<", L"v", L"abc<", L"w"}},
    {"CommentSkippedInOpenValue", L"<v>a>//c\nb</v>", {L"<", L"v", L"ab", L"</"}},
    {"UmlautsInValue", L"<n>Grüße</n>", {L"<", L"n", L"Grüße", L"</"}},
    // Left unfinished when the text ends: dropped.
    {"TextAfterLastTagDropped", L"<a>x</a>%usr%\\data.da", {L"<", L"a", L"x", L"</"}},
    {"OpenValueAtEndDropped", L"<a>x> \r\n", {L"<", L"a"}},
    {"UnfinishedNameDropped", L"<a>x</a><restart_upd", {L"<", L"a", L"x", L"</", L"<"}},
    {"UnfinishedClosingTagKeepsMarker", L"<a>x</a", {L"<", L"a", L"x", L"</"}},
    {"TrailingWhiteSpaceIsNoToken", L"<a>\r\n \t", {L"<", L"a"}},
};

class TagReaderSampleTest : public ::testing::TestWithParam<std::tuple<SampleText, TagFileEncoding>> {};

TEST_P(TagReaderSampleTest, GivesTheTokensOfTheText) {
  const auto& [sample, encoding] = GetParam();
  TempDir folder;
  WriteFileBytes(folder.Join("list.vmq"), TagFileBytes(sample.text, encoding));
  FakePlatform platform;
  TagReader reader(platform);

  EXPECT_EQ(reader.ReadTagFile(folder.Prefix() + L"list.vmq"), TagReadOk);
  // Checking the decoder separately tells whether a failure comes from decoding or from
  // tokenizing.
  EXPECT_EQ(DecodeTagText(TagFileBytes(sample.text, encoding)), sample.text);
  EXPECT_EQ(reader.tokens(), sample.tokens);
}

// A file is tokenized chunk by chunk as it is decoded; a chunk may end
// anywhere, also between the "<" and the "/" of a closing tag or between the
// two slashes of a comment.
TEST_P(TagReaderSampleTest, TextInPiecesGivesTheSameTokens) {
  const std::wstring& text = std::get<0>(GetParam()).text;
  // Covers every cut point from 0 to the full length, including an empty first piece and an empty
  // rest.
  for (std::size_t split = 0; split <= text.size(); ++split) {
    SCOPED_TRACE(split);
    TagTokens tokens;
    TagTokenizer tokenizer(tokens);
    // Feed returns how many characters it has taken. The rest stays in pending and is offered
    // again together with the next piece, as the reader does.
    std::wstring pending = text.substr(0, split);
    pending.erase(0, tokenizer.Feed(pending));
    pending += text.substr(split);
    // Finish gets whatever Feed left over, as at the end of a file.
    tokenizer.Finish(pending);
    EXPECT_EQ(tokens, std::get<0>(GetParam()).tokens);
  }
  TagTokens tokens;
  TagTokenizer tokenizer(tokens);
  std::wstring pending;
  // The second pass uses the smallest possible pieces.
  for (wchar_t c : text) {
    pending.push_back(c);
    pending.erase(0, tokenizer.Feed(pending));
  }
  tokenizer.Finish(pending);
  EXPECT_EQ(tokens, std::get<0>(GetParam()).tokens) << "one character at a time";
}

// A token far longer than a piece of text must not stay pending: the reader
// would scan it again with every piece, in time that grows with the square
// of its length. The tokenizer takes all but the last character of each piece.
TEST(TagTokenizerTest, ALongTokenNeverStaysPending) {
  // The four cases put the long run in each place a token can grow: a value, a tag name, a closing
  // tag's name and a comment.
  const std::wstring longText(200000, L'x');
  struct Case {
    const char* what;
    std::wstring text;
    TagTokens tokens;
  };
  const Case cases[] = {
      {"value", L"<name>" + longText + L"</name>", {L"<", L"name", longText, L"</"}},
      {"tag name", L"<" + longText + L">", {L"<", longText}},
      {"closing tag", L"<a></" + longText + L">", {L"<", L"a", L"</"}},
      {"comment", L"// " + longText + L"\n<a>", {L"<", L"a"}},
  };
  constexpr std::size_t kPiece = 7;
  for (const auto& [what, text, expected] : cases) {
    SCOPED_TRACE(what);
    TagTokens tokens;
    TagTokenizer tokenizer(tokens);
    std::wstring pending;
    std::size_t longestPending = 0;
    // Each piece is appended to what was left over, as in TextInPiecesGivesTheSameTokens. The last
    // piece may be shorter than kPiece.
    for (std::size_t start = 0; start < text.size(); start += kPiece) {
      pending += text.substr(start, kPiece);
      pending.erase(0, tokenizer.Feed(pending));
      longestPending = std::max(longestPending, pending.size());
    }
    tokenizer.Finish(pending);
    // At most one character may stay pending after any Feed, however long the token is.
    EXPECT_LE(longestPending, 1u);
    EXPECT_EQ(tokens, expected);
  }
}

// Every sample runs in both encodings, with test names such as "NameAndValue_Utf16".
INSTANTIATE_TEST_SUITE_P(BothEncodings, TagReaderSampleTest,
                         ::testing::Combine(::testing::ValuesIn(kSampleTexts),
                                            ::testing::Values(TagFileEncoding::EightBit, TagFileEncoding::Utf16)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == TagFileEncoding::Utf16 ? "_Utf16" : "_EightBit");
                         });

// The raw file bytes, the text DecodeTagText must make of them, and the tokens the reader must
// give.
struct ByteFile {
  const char* name;
  std::string bytes;
  std::wstring text;
  TagTokens tokens;
};

// The 128 byte values 0x80 to 0xFF in order. Each must come back as the Latin-1 character of the
// same value.
std::string AllHighBytes() {
  std::string bytes;
  for (int byte = 0x80; byte <= 0xFF; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// Only a leading FF FE pair switches decoding to UTF-16. Any other start, including the UTF-8 and
// big-endian marks, is read byte by byte as Latin-1, and the mark's characters then form a token
// before the first "<". A NUL byte, or a zero unit in UTF-16, ends the text. An unpaired surrogate
// becomes U+FFFD, and an odd last byte in UTF-16 is dropped.
const ByteFile kByteFiles[] = {
    {"Empty", "", L"", {}},
    {"Utf16MarkOnly", "\xFF\xFE"s, L"", {}},
    {"Utf8MarkReadAsEightBit",
     "\xEF\xBB\xBF<a>x</a>",
     L"\u00EF\u00BB\u00BF<a>x</a>",
     {L"\u00EF\u00BB\u00BF", L"<", L"a", L"x", L"</"}},
    {"BigEndianMarkReadAsEightBit", "\xFE\xFF<\0a\0>"s, L"\u00FE\u00FF<", {L"\u00FE\u00FF", L"<"}},
    {"EightBitEndsAtNul", "<a>x</a>\0<b>y</b>"s, L"<a>x</a>", {L"<", L"a", L"x", L"</"}},
    {"Utf16EndsAtNul", "\xFF\xFE<\0a\0>\0x\0\0\0<\0b\0>\0"s, L"<a>x", {L"<", L"a"}},
    {"HighBytesAreLatin1", "<a>" + AllHighBytes() + "</a>", FromLatin1("<a>" + AllHighBytes() + "</a>"),
     {L"<", L"a", FromLatin1(AllHighBytes()), L"</"}},
    {"OneByteFile", "\xFF", L"\u00FF", {}},
    {"Utf16OddLastByteDropped", "\xFF\xFE<\0a\0>\0!"s, L"<a>", {L"<", L"a"}},
    {"Utf16SurrogatePairIsOneCharacter", "\xFF\xFE<\0v\0>\0\x3D\xD8\x00\xDE<\0/\0>\0"s, L"<v>\U0001F600</>",
     {L"<", L"v", L"\U0001F600", L"</"}},
    {"Utf16LoneSurrogatesReplaced", "\xFF\xFE<\0v\0>\0\x00\xDEx\0\x3D\xD8<\0/\0>\0"s, L"<v>\uFFFDx\uFFFD</>",
     {L"<", L"v", L"\uFFFDx\uFFFD", L"</"}},
    {"Utf16HighSurrogateBeforeNul", "\xFF\xFE<\0v\0>\0\x3D\xD8\0\0"s, L"<v>\uFFFD", {L"<", L"v"}},
};

class TagReaderByteFileTest : public ::testing::TestWithParam<ByteFile> {};

// Same path as the sample test, but starting from bytes rather than from text.
TEST_P(TagReaderByteFileTest, DecodesAndTokenizes) {
  const ByteFile& file = GetParam();
  TempDir folder;
  WriteFileBytes(folder.Join("file.vmq"), file.bytes);
  FakePlatform platform;
  TagReader reader(platform);

  EXPECT_EQ(reader.ReadTagFile(folder.Prefix() + L"file.vmq"), TagReadOk);
  EXPECT_EQ(DecodeTagText(file.bytes), file.text);
  EXPECT_EQ(reader.tokens(), file.tokens);
}

INSTANTIATE_TEST_SUITE_P(Files, TagReaderByteFileTest, ::testing::ValuesIn(kByteFiles),
                         [](const auto& info) { return std::string(info.param.name); });

class TagReaderFileTest : public ::testing::Test {
 protected:
  // Reads a first file so that a failure has something to keep or discard.
  void SetUp() override {
    WriteFileBytes(folder.Join("first.vmq"), "<a>first</a>");
    ASSERT_EQ(reader.ReadTagFile(folder.Prefix() + L"first.vmq"), TagReadOk);
  }

  TempDir folder;
  FakePlatform platform;
  // Declared after platform because members are built in declaration order, and the reader is
  // given the platform when it is constructed.
  TagReader reader{platform};
};

// A missing file, a file FakePlatform refuses to open, and the folder itself must all give
// TagFileUnreadable and leave the tokens of first.vmq in place.
TEST_F(TagReaderFileTest, FileThatCannotBeOpenedKeepsThePreviousTokens) {
  WriteFileBytes(folder.Join("refused.vmq"), "<b>second</b>");
  platform.FailOn(FakePlatform::Operation::OpenForReading, folder.Prefix() + L"refused.vmq");
  const std::wstring unopenable[] = {folder.Prefix() + L"missing.vmq", folder.Prefix() + L"refused.vmq",
                                     folder.Prefix()};

  for (const auto& path : unopenable) {
    SCOPED_TRACE(ToUtf8(path));
    EXPECT_EQ(reader.ReadTagFile(path), TagFileUnreadable);
    EXPECT_EQ(reader.tokens(), (TagTokens{L"<", L"a", L"first", L"</"}));
  }
}

TEST_F(TagReaderFileTest, FileThatFailsWhileBeingReadGives13AndNoTokens) {
  // Opens as an empty regular file, but reading it fails with an I/O error.
  EXPECT_EQ(reader.ReadTagFile(L"/proc/self/mem"), TagTokenizeFailed);
  // Unlike a failed open, a failed read discards the tokens of the earlier file.
  EXPECT_TRUE(reader.tokens().empty());
}

TEST_F(TagReaderFileTest, SurrogatePairAcrossTheReadChunksIsOneCharacter) {
  // The text after the mark is read in chunks of 32768 code units; the pair
  // sits on units 32767 and 32768.
  const std::wstring value = std::wstring(32764, L'x') + L"\U0001F600";
  // "<a>" takes units 0 to 2 after the mark, so the 32764 x's end at unit 32766 and the pair
  // starts at 32767.
  WriteFileBytes(folder.Join("large.vmq"), TagFileBytes(L"<a>" + value + L"</a>", TagFileEncoding::Utf16));

  ASSERT_EQ(reader.ReadTagFile(folder.Prefix() + L"large.vmq"), TagReadOk);
  // The value must hold the pair as the single character U+1F600, not as two replacement
  // characters.
  EXPECT_EQ(reader.tokens(), (TagTokens{L"<", L"a", value, L"</"}));
}

// The second file replaces the earlier tokens instead of adding to them, and the bytes after the
// NUL are never tokenized.
TEST_F(TagReaderFileTest, NextFileReplacesTheTokensAndStopsAtTheFirstNul) {
  WriteFileBytes(folder.Join("second.vmq"), "<b>second</b>\0<c>third</c>"s);
  EXPECT_EQ(reader.ReadTagFile(folder.Prefix() + L"second.vmq"), TagReadOk);
  EXPECT_EQ(reader.tokens(), (TagTokens{L"<", L"b", L"second", L"</"}));
}

TEST_F(TagReaderFileTest, ScriptCutOffInsideAPathGivesNoStepForIt) {
  // Acting on "%usr%\data.dat" instead of "%usr%\data.dat.bak" would delete the wrong file.
  WriteFileBytes(folder.Join("script.vmq"),
                 "<script><remove><file>%usr%\\a.txt</file></remove><remove><file>%usr%\\data.dat");

  ASSERT_EQ(reader.ReadTagFile(folder.Prefix() + L"script.vmq"), TagReadOk);
  // The last path has no closing tag, so the reader drops its value and the second remove gives no
  // step, while the result stays ScriptOk.
  UpdateScript script = ParseUpdateScript(reader.tokens());
  EXPECT_EQ(script.resultCode, ScriptOk);
  ASSERT_EQ(script.steps.size(), 1u);
  EXPECT_EQ(script.steps[0].value, L"%usr%\\a.txt");
}

}  // namespace
}  // namespace tombal
