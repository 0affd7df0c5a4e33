#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "crypto/Sha256.h"
#include "net/BodySink.h"

namespace tombal {

// Hashes a package's bytes while they are downloaded. A thread of its own
// hashes each block straight from the download's buffer while the download
// thread receives and writes the next ones, so the check costs hardly any
// download speed and no copy.
class HashingSink : public BodySink {
 public:
  HashingSink();
  ~HashingSink() override;
  HashingSink(const HashingSink&) = delete;
  HashingSink& operator=(const HashingSink&) = delete;

  // Returns once at most kBodyBuffers - 1 blocks, this one among them, are
  // still to be hashed, so the oldest buffer may be used again.
  void OnBody(const char* data, std::size_t size) override;
  void Drain() override;
  // Of everything given so far; both wait until it is hashed.
  Sha256Digest Digest();
  std::int64_t ByteCount();

 private:
  void HashQueued();
  void WaitUntilAtMost(std::unique_lock<std::mutex>& lock, std::size_t unhashed);

  Sha256 hash_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string_view> queued_;  // given, not yet hashed
  bool hashing_ = false;                 // a block taken from the queue is being hashed
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace tombal
