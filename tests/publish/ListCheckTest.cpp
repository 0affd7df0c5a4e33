/*
 * Tests publish::CheckPublication, which checks a published update list against the package folder
 * and the list's minisign signature. It returns one text per problem found. The fixture writes one
 * package, Publish writes and signs a list of chosen entries with a test key, and Check runs the
 * checker on the result. A faultless publication must give no problems, and each single planted
 * fault exactly one that names it.
 */
#include "tools/publish/ListCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "crypto/Sha256.h"
#include "tests/support/MinisignKey.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The SHA-256 of bytes in hex. ToHex gives a wide string, which is narrowed character by
// character; that keeps the hex digits.
std::string HexOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  const std::wstring hex = ToHex(hash.Digest());
  return std::string(hex.begin(), hex.end());
}

// Each field becomes the value of its tag in the list, and the defaults give an entry that passes
// the check.
struct Listed {
  std::string version = "42";
  std::string name = "Service update 42";
  std::string size{};    // "" the package's real size
  std::string data = "u42.zip";
  std::string sha256{};  // "" the package's real hash; "-" none
};

// One published update (u42.zip), its list and the list's signature.
class ListCheckTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::filesystem::create_directories(dir.Join("packages"));
    WriteFileBytes(dir.Join("packages/u42.zip"), package);
  }

  // Each entry becomes a block of CRLF-ended field tags, with the sha256 line left out for "-". An
  // old signature is removed first so an unsigned list really has none, and the signature covers
  // exactly the bytes written.
  void Publish(const std::vector<Listed>& entries, bool sign = true) {
    std::string list = "<versions>\r\n";
    for (const auto& entry : entries) {
      list += "<update>\r\n<version>" + entry.version + "\r\n<name>" + entry.name + "\r\n<size>" +
              (entry.size.empty() ? std::to_string(package.size()) : entry.size) + "\r\n<data>" + entry.data + "\r\n";
      if (entry.sha256 != "-") list += "<sha256>" + (entry.sha256.empty() ? HexOf(package) : entry.sha256) + "\r\n";
      list += "</update>\r\n";
    }
    WriteFileBytes(ListPath(), list + "</versions>\r\n");
    std::filesystem::remove(ListPath() + ".minisig");
    if (sign) WriteFileBytes(ListPath() + ".minisig", key.Sign(list + "</versions>\r\n"));
  }

  std::string ListPath() const { return dir.Join("version_list.vmq"); }
  std::vector<std::string> Check() {
    // Passes the list, the package folder and the public key file.
    return publish::CheckPublication({ListPath(), dir.Join("packages"), key.PublicKeyFile()});
  }

  TempDir dir;
  MinisignKey key;
  std::string package = "PK\x03\x04 not really a zip, but bytes with a size and a hash";
};

TEST_F(ListCheckTest, GoodPublicationHasNoProblem) {
  // Two entries with different versions may name the same package.
  Publish({Listed{}, Listed{"41", "Service update 41", "", "u42.zip"}});
  EXPECT_THAT(Check(), ElementsAre());
  // Without a key the signature is not looked at.
  std::filesystem::remove(ListPath() + ".minisig");
  EXPECT_THAT(publish::CheckPublication({ListPath(), dir.Join("packages"), ""}), ElementsAre());
}

TEST_F(ListCheckTest, EachPlantedFaultIsNamed) {
  // A well-formed 64-digit hash of other bytes, so only the mismatch is wrong.
  const std::string hashOfOther = HexOf("other bytes");
  const struct {
    const char* what;
    std::function<void(ListCheckTest&)> plant;
    const char* message;
  } cases[] = {
      {"wrong size", [](ListCheckTest& t) { t.Publish({Listed{.size = "12"}}); }, "listed size 12 but"},
      {"wrong hash", [&](ListCheckTest& t) { t.Publish({Listed{.sha256 = hashOfOther}}); },
       "listed SHA-256 "},
      {"no hash", [](ListCheckTest& t) { t.Publish({Listed{.sha256 = "-"}}); }, "no <sha256> field"},
      {"hash not hex", [](ListCheckTest& t) { t.Publish({Listed{.sha256 = "xyz"}}); }, "not 64 hexadecimal digits"},
      {"missing package", [](ListCheckTest& t) { t.Publish({Listed{.data = "u43.zip"}}); }, "is missing"},
      {"not a plain name", [](ListCheckTest& t) { t.Publish({Listed{.data = "..\\u42.zip"}}); },
       "is not a plain file name"},
      {"twice listed", [](ListCheckTest& t) { t.Publish({Listed{}, Listed{}}); }, "listed twice"},
      {"no name", [](ListCheckTest& t) { t.Publish({Listed{.name = ""}}); }, "code 15"},
      {"unsigned", [](ListCheckTest& t) { t.Publish({Listed{}}, false); }, ".minisig: missing"},
      {"changed after signing",
       [](ListCheckTest& t) {
         t.Publish({Listed{}});
         // A line end appended after signing makes the signature stop matching the bytes.
         WriteFileBytes(t.ListPath(), ReadFileBytes(t.ListPath()) + "\r\n");
       },
       "does not match the list"},
      {"another key",
       [](ListCheckTest& t) {
         t.Publish({Listed{}});
         // A fresh key signs the right bytes, so only the key differs.
         MinisignKey stranger;
         WriteFileBytes(t.ListPath() + ".minisig", stranger.Sign(ReadFileBytes(t.ListPath())));
       },
       "made with another key"},
      {"changed trusted comment",
       [](ListCheckTest& t) {
         t.Publish({Listed{}});
         std::string signature = ReadFileBytes(t.ListPath() + ".minisig");
         // 11 is the length of "timestamp:1". Changing one digit of the trusted comment leaves the
         // signature of the list itself untouched.
         signature.replace(signature.find("timestamp:1"), 11, "timestamp:9");
         WriteFileBytes(t.ListPath() + ".minisig", signature);
       },
       "trusted comment was changed"},
      {"garbled signature",
       [](ListCheckTest& t) {
         t.Publish({Listed{}});
         // Too short to be a signature file at all.
         WriteFileBytes(t.ListPath() + ".minisig", "untrusted comment: x\nRWQ\n");
       },
       "not a minisign signature file"},
  };
  // All cases run in turn on one fixture. Each plant rewrites the list and removes or rewrites the
  // signature, so one case's fault does not carry into the next. Each case must give exactly one
  // problem that contains its text.
  for (const auto& each : cases) {
    each.plant(*this);
    const auto problems = Check();
    ASSERT_EQ(problems.size(), 1u) << each.what << ": " << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], HasSubstr(each.message)) << each.what;
  }
}

}  // namespace
}  // namespace tombal::testing
