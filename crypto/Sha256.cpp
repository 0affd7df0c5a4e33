#include "crypto/Sha256.h"

#include <gcrypt.h>

#include <algorithm>
#include <vector>

#include "crypto/Gcrypt.h"
#include "platform/FileStreams.h"

namespace tombal {

Sha256::Sha256() : handle_(nullptr) {
  EnsureGcryptReady();
  // Opening a built-in algorithm without secure memory fails only when memory is exhausted.
  if (gcry_md_open(&handle_, GCRY_MD_SHA256, 0) != 0) std::abort();
}

Sha256::~Sha256() { gcry_md_close(handle_); }

void Sha256::Update(const void* data, std::size_t size) {
  gcry_md_write(handle_, data, size);
  byteCount_ += static_cast<std::int64_t>(size);
}

Sha256Digest Sha256::Digest() const {
  // Reading the digest finalises the handle, so a copy is read instead.
  gcry_md_hd_t copy = nullptr;
  if (gcry_md_copy(&copy, handle_) != 0) std::abort();
  Sha256Digest digest{};
  const unsigned char* bytes = gcry_md_read(copy, GCRY_MD_SHA256);
  std::copy_n(bytes, digest.size(), digest.begin());
  gcry_md_close(copy);
  return digest;
}

std::optional<Sha256Digest> Sha256OfFile(InputFile& file) {
  Sha256 hash;
  std::vector<char> buffer(65536);
  while (std::size_t got = file.Read(buffer.data(), buffer.size())) hash.Update(buffer.data(), got);
  if (file.Failed()) return std::nullopt;
  return hash.Digest();
}

}  // namespace tombal
