/*
 * Tests the minisign public key and signature parsers on keys and signatures from each signer
 * source, running every test once per source that AvailableSignerSources reports. SetUp makes one
 * key named "vendor" and signs RecordedList() twice, once for each signature kind. The tests then
 * parse the key line, the key file and both signature files. They also build copies that are
 * changed one line at a time with ReplaceLine and LineOf, and each changed copy must be refused.
 */
#include <gtest/gtest.h>

#include "formats/Minisign.h"
#include "tests/support/MinisignSigner.h"
#include "tests/support/RecordedMinisignKey.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// One key pair and one signature of each kind, made by the real minisign now
// or recorded by it.
class MinisignTest : public ::testing::TestWithParam<SignerSource> {
 protected:
  // Runs before each test, so every test gets its own key and both signatures. The second argument
  // of Sign picks the kind: false gives the prehashed signature and true the legacy one, as
  // SignaturesOfBothKindsParse checks.
  void SetUp() override {
    key_ = MakeSigner(GetParam(), "vendor");
    prehashed_ = key_->Sign(RecordedList(), false);
    legacy_ = key_->Sign(RecordedList(), true);
  }
  // The key id minisign writes into the public key's comment (without leading zeros).
  std::string CommentKeyId() const {
    const std::string file = ReadFileBytes(key_->PublicKeyFile());
    // Only the first line of the file holds the comment. If the file had no line feed, find would
    // give npos and substr would keep the whole file.
    const std::string comment = file.substr(0, file.find('\n'));
    // The id is taken as the last blank-separated word of that line.
    return comment.substr(comment.rfind(' ') + 1);
  }

  // Owned by the fixture and replaced in each SetUp. The two strings hold whole signature files
  // exactly as the signer wrote them.
  std::unique_ptr<MinisignSigner> key_;
  std::string prehashed_;
  std::string legacy_;
};

TEST_P(MinisignTest, PublicKeyLineAndFileGiveTheKeyAndItsId) {
  const auto fromLine = ParseMinisignPublicKey(key_->PublicKeyLine());
  ASSERT_TRUE(fromLine.has_value());
  // KeyIdText gives 16 zero-padded characters. The leading zeros are stripped before comparing,
  // because the comment leaves them out.
  const std::string keyId = KeyIdText(fromLine->keyId);
  EXPECT_EQ(keyId.size(), 16u);
  EXPECT_EQ(keyId.substr(keyId.find_first_not_of('0')), CommentKeyId());
  const auto fromFile = ParseMinisignPublicKeyFile(ReadFileBytes(key_->PublicKeyFile()));
  ASSERT_TRUE(fromFile.has_value());
  // The file form and the bare line must give the same key bytes.
  EXPECT_EQ(fromFile->key, fromLine->key);
  // Blanks before the line and a CR LF after it are tolerated.
  EXPECT_EQ(ParseMinisignPublicKey("  " + key_->PublicKeyLine() + "\r\n")->key, fromLine->key);
}

TEST_P(MinisignTest, PublicKeyRefusals) {
  // Each case below changes the good line in a single way, so the refusal can only come from that
  // change.
  const std::string line = key_->PublicKeyLine();
  EXPECT_FALSE(ParseMinisignPublicKey(""));
  EXPECT_FALSE(ParseMinisignPublicKey(line.substr(0, 52)));                      // truncated
  EXPECT_FALSE(ParseMinisignPublicKey("RV" + line.substr(2)));                   // another algorithm
  // Character 20 is swapped for '!', which is outside the base64 alphabet, while the length stays
  // the same.
  EXPECT_FALSE(ParseMinisignPublicKey(line.substr(0, 20) + "!" + line.substr(21)));  // garbled
  // The file form expects a comment line before the key, so the key line alone is refused even
  // though it parses as a bare line.
  EXPECT_FALSE(ParseMinisignPublicKeyFile(line + "\n"));                          // comment line missing
}

TEST_P(MinisignTest, SignaturesOfBothKindsParse) {
  const auto keyId = ParseMinisignPublicKey(key_->PublicKeyLine())->keyId;
  // Both kinds must carry the public key's id and the trusted comment the signer used.
  for (const auto& [file, algorithm] : {std::pair{prehashed_, MinisignSignature::Algorithm::Prehashed},
                                        std::pair{legacy_, MinisignSignature::Algorithm::Legacy}}) {
    const auto signature = ParseMinisignSignature(file);
    // Streaming the file on failure shows which of the two signatures was rejected.
    ASSERT_TRUE(signature.has_value()) << file;
    EXPECT_EQ(signature->algorithm, algorithm);
    EXPECT_EQ(signature->keyId, keyId);
    EXPECT_EQ(signature->trustedComment, kTestTrustedComment);
  }
}

TEST_P(MinisignTest, WindowsLineEndsAndAMissingFinalLineEndAreAccepted) {
  std::string crlf;
  // Rewrites each LF as CR LF. The parsed trusted comment must then come back without a CR.
  for (char c : prehashed_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseMinisignSignature(crlf)->trustedComment, kTestTrustedComment);
  // The signature file ends in a line feed, so dropping its last character leaves the fourth line
  // without one.
  EXPECT_TRUE(ParseMinisignSignature(prehashed_.substr(0, prehashed_.size() - 1)));
}

// Splits on line feeds, replaces the line at index, and joins again with a line feed after every
// line. Text after the last line feed is dropped. The index must be below the number of complete
// lines.
std::string ReplaceLine(const std::string& file, int index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(file.substr(start, end - start));
  lines[index] = line;
  std::string joined;
  for (const auto& each : lines) joined += each + "\n";
  return joined;
}

std::string LineOf(const std::string& file, int index) {
  std::size_t start = 0;
  for (int skipped = 0; skipped < index; ++skipped) start = file.find('\n', start) + 1;
  return file.substr(start, file.find('\n', start) - start);
}

TEST_P(MinisignTest, MalformedSignatureFilesAreRefused) {
  const std::string& good = prehashed_;
  // The signature line and the global signature line are kept for the cases below, which shorten,
  // garble or swap them.
  const std::string signatureLine = LineOf(good, 1);
  const std::string globalLine = LineOf(good, 3);
  // Each case pairs a label, printed if the parser accepts, with a whole altered file. For "three
  // lines", rfind starts at size - 2 to step over the final line feed, so it finds the one ending
  // the third line and the cut keeps three complete lines.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"three lines", good.substr(0, good.rfind('\n', good.size() - 2) + 1)},
      {"cut inside the global signature", good.substr(0, good.size() - 10)},
      {"cut inside the signature line", good.substr(0, good.find('\n') + 30)},
      {"garbled signature line", ReplaceLine(good, 1, signatureLine.substr(0, 40) + "*" + signatureLine.substr(41))},
      {"garbled global signature", ReplaceLine(good, 3, "#" + globalLine.substr(1))},
      {"no untrusted comment prefix", ReplaceLine(good, 0, "comment: signature")},
      {"no trusted comment prefix", ReplaceLine(good, 2, "trusted text")},
      {"unknown algorithm", ReplaceLine(good, 1, "RV" + signatureLine.substr(2))},
      {"signature too short", ReplaceLine(good, 1, signatureLine.substr(0, 96))},
      {"global signature too short", ReplaceLine(good, 3, globalLine.substr(0, 84))},
      {"a fifth line", good + "more\n"},
      {"lines swapped", ReplaceLine(ReplaceLine(good, 1, globalLine), 3, signatureLine)},
  };
  // Every case must be refused. The label names any case that was accepted.
  for (const auto& each : cases) EXPECT_FALSE(ParseMinisignSignature(each.file)) << each.what;
}

// One suite instance per available source, named by SignerSourceName so a failure shows which
// signer produced the files.
INSTANTIATE_TEST_SUITE_P(Sources, MinisignTest, ::testing::ValuesIn(AvailableSignerSources()),
                         [](const auto& info) { return std::string(SignerSourceName(info.param)); });

}  // namespace
}  // namespace tombal::testing
