/*
 * Checks Sha256 against known digests, that hashing in pieces gives the digest of the whole, and
 * that Sha256OfFile matches hashing the same bytes in memory.
 */
#include <gtest/gtest.h>

#include "crypto/Sha256.h"
#include "platform/FileStreams.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// FIPS 180-2 test vectors.
TEST(Sha256Test, KnownDigests) {
  Sha256 empty;
  EXPECT_EQ(ToHex(empty.Digest()), L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.Update("abc", 3);
  EXPECT_EQ(ToHex(abc.Digest()), L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // ByteCount counts the bytes given so far, here the three of abc.
  EXPECT_EQ(abc.ByteCount(), 3);
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWholeAndReadingItChangesNothing) {
  const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 pieces;
  pieces.Update(text.data(), 5);
  (void)pieces.Digest();
  pieces.Update(text.data() + 5, text.size() - 5);
  EXPECT_EQ(ToHex(pieces.Digest()), L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(pieces.ByteCount(), static_cast<std::int64_t>(text.size()));
}

TEST(Sha256Test, FileDigestReadsTheWholeFile) {
  TempDir dir;
  WriteFileBytes(dir.Join("f"), std::string(200000, 'a'));
  auto file = InputFile::Open(ToOsPath(dir.Prefix() + L"f"));
  ASSERT_TRUE(file);
  Sha256 whole;
  whole.Update(std::string(200000, 'a').data(), 200000);
  EXPECT_EQ(Sha256OfFile(*file), whole.Digest());
}

}  // namespace
}  // namespace tombal::testing
