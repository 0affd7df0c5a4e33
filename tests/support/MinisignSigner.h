#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tombal::testing {

// The trusted comment of every test signature, made now or recorded.
inline const std::string kTestTrustedComment = "timestamp:1 file:version_list.vmq";

// A minisign key pair as a test sees it: the public key and signatures made
// with the secret key.
class MinisignSigner {
 public:
  virtual ~MinisignSigner() = default;

  virtual std::string PublicKeyFile() const = 0;
  // The base64 line of minisign.pub, as the build setting takes it.
  std::string PublicKeyLine() const;
  // The .minisig file's content for bytes, with kTestTrustedComment. Legacy
  // signs the bytes themselves (-l), else their BLAKE2b-512 (minisign's default).
  std::string Sign(const std::string& bytes, bool legacy = false) const { return SignBytes(bytes, legacy); }

 private:
  virtual std::string SignBytes(const std::string& bytes, bool legacy) const = 0;
};

// Where a test's key pairs come from: made by the real minisign during the
// test (Live; Linux only, as a test under Wine cannot start it), or recorded
// in tests/data/minisign by the real minisign (Recorded; both targets).
enum class SignerSource { Live, Recorded };

std::vector<SignerSource> AvailableSignerSources();
const char* SignerSourceName(SignerSource source);
inline void PrintTo(SignerSource source, std::ostream* out) { *out << SignerSourceName(source); }
// role: "vendor" or "stranger", two different key pairs.
std::unique_ptr<MinisignSigner> MakeSigner(SignerSource source, const std::string& role);

}  // namespace tombal::testing
