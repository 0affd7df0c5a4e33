/*
 * Runs the whole update against recorded minisign vectors: a vendor key, a signed version list,
 * signatures in current and legacy form, and the u11.zip package. SetUp serves the list and the
 * package. Each case then serves a signature and runs RunUpdate with the vendor's public key. It
 * checks the transcript, Update.ini and the data folder. Loops over several variants call Fresh
 * between rounds, so each round starts from a fresh sandbox and an empty window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/RunUpdate.h"
#include "tests/engine/RunFixture.h"
#include "tests/support/RecordedMinisignKey.h"

namespace tombal::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

const std::wstring kUnverified =
    L"Retrieving information from update server ... ok\r\nChecking available updates ... failed\r\n"
    L"Error: Update information could not be verified.\r\n";

// A run of an updater built with the recorded vendor key, against the recorded
// list (update 11, u11.zip with its size and SHA-256) and its recorded
// signatures: the signed run on a target where no minisign signs (Wine).
class RecordedSignedRunTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    server.Serve("/autoupdate/version_list.vmq", RecordedList());
    server.Serve("/autoupdate/updates/u11.zip", package_);
  }
  // A sandbox as new, for the next case of a table.
  void Fresh() {
    // Removes the data folder and repeats the fixture's setup, so files installed by the previous
    // round cannot satisfy this round's checks.
    std::filesystem::remove_all(Data());
    RunFixture::SetUp();
    window = WindowRecorder();
  }
  void ServeSignature(const std::string& signature) {
    server.Serve("/autoupdate/version_list.vmq.minisig", signature);
  }
  static std::string Vector(const std::string& name) { return ReadFileBytes(MinisignVectorPath(name)); }
  // Trusts only the vendor key, so a stranger's signature must fail even when it is well formed.
  int Run() { return RunUpdate(platform, &window, ParseUpdateKeys(RecordedMinisignKey("vendor").PublicKeyLine())); }

  const std::string package_ = Vector("u11.zip");
};

TEST_F(RecordedSignedRunTest, SignaturesOfBothKindsLetTheUpdateInstall) {
  for (const char* vector : {"list.vmq.vendor.minisig", "list.vmq.vendor.legacy.minisig"}) {
    SCOPED_TRACE(vector);
    Fresh();
    ServeSignature(Vector(vector));

    EXPECT_EQ(Run(), RunDone);

    EXPECT_THAT(window.Transcript(), HasSubstr(L"Checking available updates ... ok\r\n"));
    EXPECT_THAT(window.Transcript(), HasSubstr(L"Downloading update \"Update 11\" ... ok\r\nProcessing update ... ok\r\n"));
    EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), "town 11");
    // The accepted signature is kept next to the list in the Update folder, byte for byte.
    EXPECT_EQ(ReadFileBytes(Data("Update/version_list.vmq.minisig")), Vector(vector));
  }
}

TEST_F(RecordedSignedRunTest, EveryTamperingOfTheListOrItsSignatureIsRefused) {
  const std::string signature = Vector("list.vmq.vendor.minisig");
  std::string changedList = RecordedList();
  // <version> has nine characters, so offset 10 is the second digit of 11 and the list now reads
  // version 19, while the signature stays the same.
  changedList[changedList.find("<version>11") + 10] = '9';
  std::string changedComment = signature;
  // Changes one digit of the timestamp in the trusted comment, which the minisign global signature
  // covers.
  changedComment.replace(changedComment.find("timestamp:1"), 11, "timestamp:2");
  std::string garbled = signature;
  // Puts a non-base64 character 20 bytes into the second line, which holds the signature itself.
  garbled[garbled.find('\n') + 20] = '%';
  const struct {
    const char* what;
    std::string list;
    std::optional<std::string> signature;  // none: not on the server
  } cases[] = {
      {"missing signature", RecordedList(), std::nullopt},
      {"changed byte of the list", changedList, signature},
      {"another key's signature", RecordedList(), Vector("list.vmq.stranger.minisig")},
      {"another key's legacy signature", RecordedList(), Vector("list.vmq.stranger.legacy.minisig")},
      {"changed trusted comment", RecordedList(), changedComment},
      {"truncated signature", RecordedList(), signature.substr(0, signature.size() - 20)},
      {"garbled signature", RecordedList(), garbled},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    Fresh();
    server.Serve("/autoupdate/version_list.vmq", each.list);
    if (each.signature)
      ServeSignature(*each.signature);
    else
      server.Serve("/autoupdate/version_list.vmq.minisig", "", 404);
    const std::string iniBefore = UpdateIni();

    EXPECT_EQ(Run(), RunAborted);

    EXPECT_THAT(window.Transcript(), EndsWith(kUnverified));
    // Refusal comes before any package request, and Update.ini and the maps folder stay untouched.
    EXPECT_TRUE(RequestedPackages().empty());
    EXPECT_EQ(UpdateIni(), iniBefore);
    EXPECT_FALSE(IsFolder(Data("maps")));
  }
}

TEST_F(RecordedSignedRunTest, AlteredPackageIsDeletedAndNothingIsExtracted) {
  std::string altered = package_;
  // Flips one bit in the middle, so the size is unchanged, as the equal expected and actual sizes
  // in the log show; the package must still be caught and refused.
  altered[altered.size() / 2] ^= 0x20;
  server.Serve("/autoupdate/updates/u11.zip", altered);
  ServeSignature(Vector("list.vmq.vendor.minisig"));

  EXPECT_EQ(Run(), RunAborted);

  EXPECT_THAT(window.Transcript(), EndsWith(L"\r\nDownloading update \"Update 11\" ... failed\r\n"
                                            L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n"));
  EXPECT_THAT(LogBody(11), HasSubstr("Error: Update package failed verification.\r\nExpected size   : " +
                                     std::to_string(package_.size()) + "\r\nActual size     : " +
                                     std::to_string(altered.size())));
  // The rejected download is deleted and nothing is extracted, not even the update script.
  EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip")));
  EXPECT_FALSE(IsRegularFile(Data("Update/update_script.vmq")));
  EXPECT_FALSE(IsFolder(Data("maps")));
}

}  // namespace
}  // namespace tombal::testing
