#pragma once
#include <string>

#include "tests/support/TempDir.h"

namespace tombal::testing {

// A key pair made by the real minisign (-G -W, no password) for one test,
// and signatures made with it by minisign -S.
class MinisignKey {
 public:
  MinisignKey();

  // The base64 line of minisign.pub, as the build setting takes it.
  std::string PublicKeyLine() const;
  std::string PublicKeyFile() const { return dir_.Join("minisign.pub"); }
  // Signs bytes; returns the .minisig file's content. Legacy signs the bytes
  // themselves (-l), else their BLAKE2b-512 (minisign's default).
  std::string Sign(const std::string& bytes, bool legacy = false,
                   const std::string& trustedComment = "timestamp:1 file:version_list.vmq") const;

 private:
  TempDir dir_;
};

}  // namespace tombal::testing
