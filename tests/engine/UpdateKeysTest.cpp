/*
 * Checks ParseUpdateKeys. A setting of only blanks and semicolons requires no signatures.
 * Semicolon-separated minisign public key lines each become a key, kept in the order written, for
 * every available signer source. A setting whose text does not parse as a key still has required
 * set, with an empty key list.
 */
#include <gtest/gtest.h>

#include "engine/UpdateKeys.h"
#include "tests/support/MinisignSigner.h"

namespace tombal::testing {
namespace {

TEST(UpdateKeysTest, EmptySettingRequiresNothing) {
  for (const char* setting : {"", ";", " ; "}) {
    const UpdateKeys keys = ParseUpdateKeys(setting);
    EXPECT_FALSE(keys.required) << setting;
    EXPECT_TRUE(keys.keys.empty());
  }
}

TEST(UpdateKeysTest, KeysSeparatedBySemicolonsAreAllTrusted) {
  for (SignerSource source : AvailableSignerSources()) {
    SCOPED_TRACE(SignerSourceName(source));
    const auto first = MakeSigner(source, "vendor");
    const auto second = MakeSigner(source, "stranger");
    // The trailing semicolon adds no third key, so exactly two remain.
    const UpdateKeys keys = ParseUpdateKeys(first->PublicKeyLine() + ";" + second->PublicKeyLine() + ";");
    EXPECT_TRUE(keys.required);
    ASSERT_EQ(keys.keys.size(), 2u);
    // The second key is compared with ParseMinisignPublicKey's own result, which shows the order
    // of the setting is kept.
    EXPECT_EQ(keys.keys[1].key, ParseMinisignPublicKey(second->PublicKeyLine())->key);
  }
}

TEST(UpdateKeysTest, AKeyThatDoesNotParseStillRequiresSignatures) {
  const UpdateKeys keys = ParseUpdateKeys("RWQnot-a-key");
  EXPECT_TRUE(keys.required);
  EXPECT_TRUE(keys.keys.empty());
}

}  // namespace
}  // namespace tombal::testing
