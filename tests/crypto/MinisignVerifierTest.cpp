/*
 * Tests VerifyMinisign with signatures made by a test signer, for every available signer source
 * and both signature kinds, legacy and prehashed. Each test gets a vendor and a stranger key pair
 * and signs the recorded list. It then checks that only the vendor's key over untouched data gives
 * Valid, and which verdict each kind of damage gives.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "crypto/MinisignVerifier.h"
#include "tests/support/MinisignSigner.h"
#include "tests/support/RecordedMinisignKey.h"

namespace tombal::testing {
namespace {

// Two key pairs of one source (made now by the real minisign, or recorded by
// it) and signatures of one kind, over the recorded list.
class MinisignVerifierTest : public ::testing::TestWithParam<std::tuple<SignerSource, bool>> {
 protected:
  // Both pairs come from the source of this instance, so the vendor and stranger keys are always
  // of one kind.
  void SetUp() override {
    vendor_ = MakeSigner(std::get<0>(GetParam()), "vendor");
    stranger_ = MakeSigner(std::get<0>(GetParam()), "stranger");
  }
  // The public key line is taken as parseable; the result is dereferenced unchecked.
  static MinisignPublicKey KeyOf(const MinisignSigner& pair) { return *ParseMinisignPublicKey(pair.PublicKeyLine()); }
  bool Legacy() const { return std::get<1>(GetParam()); }

  const std::string list_ = RecordedList();
  std::unique_ptr<MinisignSigner> vendor_;
  std::unique_ptr<MinisignSigner> stranger_;
};

// Replaces the line of the given index (0 to 3) of a .minisig file.
std::string WithLine(const std::string& file, int index, const std::string& line) {
  // Each pass skips one line; for index 2, start lands just after the second newline, at the
  // trusted comment.
  std::size_t start = 0;
  for (int skipped = 0; skipped < index; ++skipped) start = file.find('\n', start) + 1;
  // The old line's own newline is kept, because the tail is taken from the first newline at or
  // after start.
  return file.substr(0, start) + line + file.substr(file.find('\n', start));
}

// Trust is by membership: the vendor key is accepted alone or after another key.
TEST_P(MinisignVerifierTest, SignatureByATrustedKeyVerifies) {
  const std::string signature = vendor_->Sign(list_, Legacy());
  EXPECT_EQ(VerifyMinisign(list_, signature, {KeyOf(*vendor_)}), SignatureCheck::Valid);
  // Any of several configured keys will do.
  EXPECT_EQ(VerifyMinisign(list_, signature, {KeyOf(*stranger_), KeyOf(*vendor_)}), SignatureCheck::Valid);
}

// Every case checks against the vendor key alone, and the verdict tells the damage apart: content,
// key, trusted comment or format.
TEST_P(MinisignVerifierTest, EveryTamperingIsRefused) {
  const std::string signature = vendor_->Sign(list_, Legacy());
  const std::string strangers = stranger_->Sign(list_, Legacy());
  std::string changedList = list_;
  changedList[10] ^= 1;

  const struct {
    const char* what;
    std::string list;
    std::string signature;
    SignatureCheck expected;
  } cases[] = {
      {"a changed byte of the list", changedList, signature, SignatureCheck::BadSignature},
      {"a byte added to the list", list_ + " ", signature, SignatureCheck::BadSignature},
      {"another key's signature", list_, strangers, SignatureCheck::UnknownKey},
      {"a changed trusted comment", list_, WithLine(signature, 2, "trusted comment: timestamp:2"),
       SignatureCheck::BadTrustedComment},
      {"a truncated signature file", list_, signature.substr(0, signature.size() / 2), SignatureCheck::Malformed},
      {"a garbled signature file", list_, WithLine(signature, 1, "RUQ?garbled"), SignatureCheck::Malformed},
      {"no signature file", list_, "", SignatureCheck::Malformed},
  };
  for (const auto& each : cases)
    EXPECT_EQ(VerifyMinisign(each.list, each.signature, {KeyOf(*vendor_)}), each.expected) << each.what;
}

TEST_P(MinisignVerifierTest, AKeyIdAloneIsNotTrust) {
  // A stranger's signature whose key id is the one configured, with the vendor's key behind that id.
  MinisignPublicKey vendorUnderStrangersId = KeyOf(*vendor_);
  // Same id, other key bytes: the id lookup succeeds, so the refusal comes from the signature
  // check itself.
  vendorUnderStrangersId.keyId = KeyOf(*stranger_).keyId;
  EXPECT_EQ(VerifyMinisign(list_, stranger_->Sign(list_, Legacy()), {vendorUnderStrangersId}),
            SignatureCheck::BadSignature);
}

// With an empty key list no signature's key id can match.
TEST_P(MinisignVerifierTest, NoTrustedKeyTrustsNothing) {
  EXPECT_EQ(VerifyMinisign(list_, vendor_->Sign(list_, Legacy()), {}), SignatureCheck::UnknownKey);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MinisignVerifierTest,
                         ::testing::Combine(::testing::ValuesIn(AvailableSignerSources()), ::testing::Bool()),
                         [](const auto& info) {
                           // Names read as the source's name followed by Legacy or Prehashed.
                           return std::string(SignerSourceName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "Legacy" : "Prehashed");
                         });

}  // namespace
}  // namespace tombal::testing
