#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/HexDigest.h"

struct gcry_md_handle;

namespace tombal {

class InputFile;

// SHA-256 of a byte stream fed in pieces, with the number of bytes fed.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, std::size_t size);
  Sha256Digest Digest() const;  // of everything fed so far
  std::int64_t ByteCount() const { return byteCount_; }

 private:
  gcry_md_handle* handle_;
  std::int64_t byteCount_ = 0;
};

// The SHA-256 of a file read from its current position to its end; nullopt on
// a read error.
std::optional<Sha256Digest> Sha256OfFile(InputFile& file);

}  // namespace tombal
