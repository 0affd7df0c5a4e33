#include "engine/HashingSink.h"

#include <gtest/gtest.h>

#include <string>

namespace tombal::testing {
namespace {

// Far more blocks than the sink keeps buffers, of changing sizes: the digest
// must be that of the whole stream in order.
TEST(HashingSinkTest, DigestIsThatOfAllBlocksInOrder) {
  std::string stream;
  HashingSink sink;
  for (unsigned block = 0; block < 200; ++block) {
    std::string bytes(1 + block * 97 % 40000, static_cast<char>(block));
    sink.OnBody(bytes.data(), bytes.size());
    stream += bytes;
    if (block == 100) {
      Sha256 half;
      half.Update(stream.data(), stream.size());
      EXPECT_EQ(sink.Digest(), half.Digest());  // a digest on the way changes nothing
    }
  }
  Sha256 whole;
  whole.Update(stream.data(), stream.size());
  EXPECT_EQ(sink.Digest(), whole.Digest());
  EXPECT_EQ(sink.ByteCount(), static_cast<std::int64_t>(stream.size()));
}

TEST(HashingSinkTest, NothingGivenIsTheEmptyDigest) {
  HashingSink sink;
  EXPECT_EQ(ToHex(sink.Digest()), L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sink.ByteCount(), 0);
}

}  // namespace
}  // namespace tombal::testing
