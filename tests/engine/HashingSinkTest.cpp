#include "engine/HashingSink.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tombal::testing {
namespace {

// Blocks come from a ring of kBodyBuffers buffers, as the download gives them,
// and each buffer is filled anew as soon as the sink allows: far more blocks
// than buffers, of changing sizes. A sink that returned too early would hash
// overwritten bytes (and ThreadSanitizer would see the race).
TEST(HashingSinkTest, DigestIsThatOfAllBlocksInOrderWhileBuffersAreReused) {
  std::array<std::string, kBodyBuffers> ring;
  std::string stream;
  HashingSink sink;
  for (unsigned block = 0; block < 200; ++block) {
    std::string& buffer = ring[block % kBodyBuffers];
    buffer.assign(1 + block * 97 % 400000, static_cast<char>(block));
    sink.OnBody(buffer.data(), buffer.size());
    stream += buffer;
    if (block == 100) {
      Sha256 half;
      half.Update(stream.data(), stream.size());
      EXPECT_EQ(sink.Digest(), half.Digest());  // a digest on the way changes nothing
    }
  }
  sink.Drain();
  for (auto& buffer : ring) buffer.assign(buffer.size(), 'x');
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
