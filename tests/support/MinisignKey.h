#pragma once
#include <string>

#include "tests/support/MinisignSigner.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {

// A key pair made by the real minisign (-G -W, no password) for one test,
// and signatures made with it by minisign -S.
class MinisignKey : public MinisignSigner {
 public:
  MinisignKey();

  std::string PublicKeyFile() const override { return dir_.Join("minisign.pub"); }

 private:
  std::string SignBytes(const std::string& bytes, bool legacy) const override;

  TempDir dir_;
};

}  // namespace tombal::testing
