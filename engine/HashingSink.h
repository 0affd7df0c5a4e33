#pragma once
#include "crypto/Sha256.h"
#include "net/BodySink.h"

namespace tombal {

// Hashes a package's bytes while they are downloaded.
class HashingSink : public BodySink {
 public:
  void OnBody(const char* data, std::size_t size) override { hash_.Update(data, size); }
  const Sha256& hash() const { return hash_; }

 private:
  Sha256 hash_;
};

}  // namespace tombal
