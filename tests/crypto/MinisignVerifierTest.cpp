#include <gtest/gtest.h>

#include "crypto/MinisignVerifier.h"
#include "tests/support/MinisignKey.h"

namespace tombal::testing {
namespace {

const std::string kList = "<update>\r\n<version>42\r\n<name>Service update 42\r\n</update>\r\n";

// Two key pairs made by the real minisign for the whole suite.
class MinisignVerifierTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    vendor_ = new MinisignKey;
    stranger_ = new MinisignKey;
  }
  static void TearDownTestSuite() {
    delete vendor_;
    delete stranger_;
  }
  static MinisignPublicKey KeyOf(const MinisignKey& pair) { return *ParseMinisignPublicKey(pair.PublicKeyLine()); }
  bool Legacy() const { return GetParam(); }

  static MinisignKey* vendor_;
  static MinisignKey* stranger_;
};

MinisignKey* MinisignVerifierTest::vendor_ = nullptr;
MinisignKey* MinisignVerifierTest::stranger_ = nullptr;

// Replaces the line of the given index (0 to 3) of a .minisig file.
std::string WithLine(const std::string& file, int index, const std::string& line) {
  std::size_t start = 0;
  for (int skipped = 0; skipped < index; ++skipped) start = file.find('\n', start) + 1;
  return file.substr(0, start) + line + file.substr(file.find('\n', start));
}

TEST_P(MinisignVerifierTest, SignatureByATrustedKeyVerifies) {
  const std::string signature = vendor_->Sign(kList, Legacy());
  EXPECT_EQ(VerifyMinisign(kList, signature, {KeyOf(*vendor_)}), SignatureCheck::Valid);
  // Any of several configured keys will do.
  EXPECT_EQ(VerifyMinisign(kList, signature, {KeyOf(*stranger_), KeyOf(*vendor_)}), SignatureCheck::Valid);
}

TEST_P(MinisignVerifierTest, EveryTamperingIsRefused) {
  const std::string signature = vendor_->Sign(kList, Legacy());
  const std::string strangers = stranger_->Sign(kList, Legacy());
  std::string changedList = kList;
  changedList[10] ^= 1;

  const struct {
    const char* what;
    std::string list;
    std::string signature;
    SignatureCheck expected;
  } cases[] = {
      {"a changed byte of the list", changedList, signature, SignatureCheck::BadSignature},
      {"a byte added to the list", kList + " ", signature, SignatureCheck::BadSignature},
      {"another key's signature", kList, strangers, SignatureCheck::UnknownKey},
      {"a changed trusted comment", kList, WithLine(signature, 2, "trusted comment: timestamp:2"),
       SignatureCheck::BadTrustedComment},
      {"a truncated signature file", kList, signature.substr(0, signature.size() / 2), SignatureCheck::Malformed},
      {"a garbled signature file", kList, WithLine(signature, 1, "RUQ?garbled"), SignatureCheck::Malformed},
      {"no signature file", kList, "", SignatureCheck::Malformed},
  };
  for (const auto& each : cases)
    EXPECT_EQ(VerifyMinisign(each.list, each.signature, {KeyOf(*vendor_)}), each.expected) << each.what;
}

TEST_P(MinisignVerifierTest, AKeyIdAloneIsNotTrust) {
  // A stranger's signature whose key id is the one configured, with the vendor's key behind that id.
  MinisignPublicKey vendorUnderStrangersId = KeyOf(*vendor_);
  vendorUnderStrangersId.keyId = KeyOf(*stranger_).keyId;
  EXPECT_EQ(VerifyMinisign(kList, stranger_->Sign(kList, Legacy()), {vendorUnderStrangersId}),
            SignatureCheck::BadSignature);
}

TEST_P(MinisignVerifierTest, NoTrustedKeyTrustsNothing) {
  EXPECT_EQ(VerifyMinisign(kList, vendor_->Sign(kList, Legacy()), {}), SignatureCheck::UnknownKey);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MinisignVerifierTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Legacy" : "Prehashed"; });

}  // namespace
}  // namespace tombal::testing
