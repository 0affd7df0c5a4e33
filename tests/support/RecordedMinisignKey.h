#pragma once
#include <string>

#include "tests/support/MinisignSigner.h"

namespace tombal::testing {

// The path of a file of the recorded minisign vectors (tests/data/minisign,
// remade by its make_vectors.sh), as the running test program reaches it.
std::string MinisignVectorPath(const std::string& name);
// The one message the recorded keys signed: a version list naming the
// recorded package u11.zip with its size and SHA-256.
std::string RecordedList();

// A recorded key pair ("vendor" or "stranger"): its minisign.pub and its
// signatures of RecordedList(). Its secret key is gone, so any other bytes
// stop the test.
class RecordedMinisignKey : public MinisignSigner {
 public:
  explicit RecordedMinisignKey(std::string role) : role_(std::move(role)) {}

  std::string PublicKeyFile() const override { return MinisignVectorPath(role_ + ".pub"); }

 private:
  std::string SignBytes(const std::string& bytes, bool legacy) const override;

  std::string role_;
};

}  // namespace tombal::testing
