#include <gtest/gtest.h>

#include "formats/Minisign.h"
#include "tests/support/MinisignKey.h"

namespace tombal::testing {
namespace {

// One key pair and one signature of each kind, made by the real minisign.
class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKey;
    prehashed_ = new std::string(key_->Sign("list bytes", false, "trusted text"));
    legacy_ = new std::string(key_->Sign("list bytes", true, "trusted text"));
  }
  static void TearDownTestSuite() {
    delete key_;
    delete prehashed_;
    delete legacy_;
  }
  // The key id minisign writes into the public key's comment (without leading zeros).
  static std::string CommentKeyId() {
    const std::string file = ReadFileBytes(key_->PublicKeyFile());
    const std::string comment = file.substr(0, file.find('\n'));
    return comment.substr(comment.rfind(' ') + 1);
  }

  static MinisignKey* key_;
  static std::string* prehashed_;
  static std::string* legacy_;
};

MinisignKey* MinisignTest::key_ = nullptr;
std::string* MinisignTest::prehashed_ = nullptr;
std::string* MinisignTest::legacy_ = nullptr;

TEST_F(MinisignTest, PublicKeyLineAndFileGiveTheKeyAndItsId) {
  const auto fromLine = ParseMinisignPublicKey(key_->PublicKeyLine());
  ASSERT_TRUE(fromLine.has_value());
  const std::string keyId = KeyIdText(fromLine->keyId);
  EXPECT_EQ(keyId.size(), 16u);
  EXPECT_EQ(keyId.substr(keyId.find_first_not_of('0')), CommentKeyId());
  const auto fromFile = ParseMinisignPublicKeyFile(ReadFileBytes(key_->PublicKeyFile()));
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->key, fromLine->key);
  EXPECT_EQ(ParseMinisignPublicKey("  " + key_->PublicKeyLine() + "\r\n")->key, fromLine->key);
}

TEST_F(MinisignTest, PublicKeyRefusals) {
  const std::string line = key_->PublicKeyLine();
  EXPECT_FALSE(ParseMinisignPublicKey(""));
  EXPECT_FALSE(ParseMinisignPublicKey(line.substr(0, 52)));                      // truncated
  EXPECT_FALSE(ParseMinisignPublicKey("RV" + line.substr(2)));                   // another algorithm
  EXPECT_FALSE(ParseMinisignPublicKey(line.substr(0, 20) + "!" + line.substr(21)));  // garbled
  EXPECT_FALSE(ParseMinisignPublicKeyFile(line + "\n"));                          // comment line missing
}

TEST_F(MinisignTest, SignaturesOfBothKindsParse) {
  const auto keyId = ParseMinisignPublicKey(key_->PublicKeyLine())->keyId;
  for (const auto& [file, algorithm] : {std::pair{*prehashed_, MinisignSignature::Algorithm::Prehashed},
                                        std::pair{*legacy_, MinisignSignature::Algorithm::Legacy}}) {
    const auto signature = ParseMinisignSignature(file);
    ASSERT_TRUE(signature.has_value()) << file;
    EXPECT_EQ(signature->algorithm, algorithm);
    EXPECT_EQ(signature->keyId, keyId);
    EXPECT_EQ(signature->trustedComment, "trusted text");
  }
}

TEST_F(MinisignTest, WindowsLineEndsAndAMissingFinalLineEndAreAccepted) {
  std::string crlf;
  for (char c : *prehashed_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseMinisignSignature(crlf)->trustedComment, "trusted text");
  EXPECT_TRUE(ParseMinisignSignature(prehashed_->substr(0, prehashed_->size() - 1)));
}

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

TEST_F(MinisignTest, MalformedSignatureFilesAreRefused) {
  const std::string& good = *prehashed_;
  const std::string signatureLine = LineOf(good, 1);
  const std::string globalLine = LineOf(good, 3);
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
  for (const auto& each : cases) EXPECT_FALSE(ParseMinisignSignature(each.file)) << each.what;
}

}  // namespace
}  // namespace tombal::testing
