#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/Sha256.h"
#include "net/BodySink.h"

namespace tombal {

// Hashes a package's bytes while they are downloaded. A thread of its own
// hashes while the download thread receives and writes, so the check costs
// hardly any download speed; a few block-sized buffers bound the memory.
class HashingSink : public BodySink {
 public:
  HashingSink();
  ~HashingSink() override;
  HashingSink(const HashingSink&) = delete;
  HashingSink& operator=(const HashingSink&) = delete;

  void OnBody(const char* data, std::size_t size) override;
  // Of everything given so far; both wait until it is hashed.
  Sha256Digest Digest();
  std::int64_t ByteCount();

 private:
  void HashQueued();
  void WaitUntilHashed(std::unique_lock<std::mutex>& lock);

  Sha256 hash_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> queued_;  // given, not yet hashed
  std::vector<std::vector<char>> spare_;  // hashed, ready for reuse
  std::size_t buffers_ = 0;               // queued, spare and the one being hashed
  bool hashing_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace tombal
