/*
 * Implements what signers share whatever their key source, reading the key line from the public
 * key file, and picks Live or Recorded signers per target.
 */
#include "tests/support/MinisignSigner.h"

#include "tests/support/MinisignKey.h"
#include "tests/support/RecordedMinisignKey.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {

std::string MinisignSigner::PublicKeyLine() const {
  const std::string file = ReadFileBytes(PublicKeyFile());
  // The key is the text after the first newline, up to the next line end.
  const std::size_t start = file.find('\n') + 1;
  return file.substr(start, file.find_first_of("\r\n", start) - start);
}

std::vector<SignerSource> AvailableSignerSources() {
#ifdef _WIN32
  return {SignerSource::Recorded};
#else
  return {SignerSource::Live, SignerSource::Recorded};
#endif
}

const char* SignerSourceName(SignerSource source) { return source == SignerSource::Live ? "Live" : "Recorded"; }

std::unique_ptr<MinisignSigner> MakeSigner(SignerSource source, const std::string& role) {
  if (source == SignerSource::Live) return std::make_unique<MinisignKey>();
  return std::make_unique<RecordedMinisignKey>(role);
}

}  // namespace tombal::testing
