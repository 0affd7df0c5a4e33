/*
 * Runs the whole updater built with a public key against a version list and a minisign signature
 * served from loopback. SetUp publishes two real packages and keeps their bytes, so List can write
 * each entry's size and SHA-256 from them. PublishSigned serves a list together with a signature.
 * Run hands the key to RunUpdate. The tests check that a correctly signed list installs normally,
 * and that any tampering with the list or signature aborts before a package is requested or a file
 * changes. They also check that an entry whose hash is missing or wrong, or whose download doesn't
 * match, is refused with a detailed log entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/Sha256.h"
#include "engine/RunUpdate.h"
#include "ui/MessageCatalogue.h"
#include "tests/engine/RunFixture.h"
#include "tests/support/MinisignKey.h"

namespace tombal::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

const std::string kAddTown = "<add><folder>%usr%\\maps</folder></add><add><file>%usr%\\maps\\town.dat</file></add>";
const std::string kAddRiver = "<add><folder>%usr%\\maps</folder></add><add><file>%usr%\\maps\\river.dat</file></add>";
// Longer than update 12's file, so that u12.zip served for u11.zip stays within
// u11's listed size and reaches the hash check.
const std::string kTown11 = "town 11: streets, a station, the harbour and two bridges";
const std::wstring kStart = L"Online update version: 1.3\r\nThe update procedure is in preparation ...\r\n";
const std::wstring kUnverified =
    L"Retrieving information from update server ... ok\r\nChecking available updates ... failed\r\n"
    L"Error: Update information could not be verified.\r\n";

// Hex digits are ASCII, so copying the wide string one character at a time into a narrow string
// loses nothing.
std::string HexOf(const std::string& bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  const std::wstring hex = ToHex(hash.Digest());
  return std::string(hex.begin(), hex.end());
}

struct SignedUpdate {
  int version;
  std::string data;
  // An empty value makes List leave the field out, which is one of the refusal cases.
  std::string sha256;  // "" leaves the field out
};

// A run of an updater built with a key: the list and its signature come from
// the loopback server, signed by a key pair that the real minisign made.
class SignedRunTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    // PublishPackage rebuilds package.zip on each call, so Publish reads the file back right away,
    // before the next package overwrites it.
    packageBytes_["u11.zip"] = Publish("u11.zip", kAddTown, {{"user/maps/town.dat", kTown11}});
    packageBytes_["u12.zip"] = Publish("u12.zip", kAddRiver, {{"user/maps/river.dat", "river 12"}});
  }

  std::string Publish(const std::string& data, const std::string& script,
                      const std::map<std::string, std::string>& files) {
    PublishPackage(data, script, files);
    return ReadFileBytes(dir.Join("package.zip"));
  }
  std::string HashOf(const std::string& data) { return HexOf(packageBytes_[data]); }

  // The list as the vendor writes it, newest first, with each package's size and hash.
  std::string List(const std::vector<SignedUpdate>& updates) {
    std::string list = "<versions>\r\n";
    for (const auto& update : updates) {
      // The size written here is the length of the kept bytes. A name not in packageBytes_ is
      // inserted with empty bytes and gets size 0.
      list += "<update>\r\n<version>" + std::to_string(update.version) + "\r\n<name>Update " +
              std::to_string(update.version) + "\r\n<size>" + std::to_string(packageBytes_[update.data].size()) +
              "\r\n<data>" + update.data + "\r\n";
      if (!update.sha256.empty()) list += "<sha256>" + update.sha256 + "\r\n";
      list += "</update>\r\n";
    }
    return list + "</versions>\r\n";
  }
  // Lists update 12 before 11; the transcript in the first test shows they are still installed in
  // ascending order.
  std::string GoodList() { return List({{12, "u12.zip", HashOf("u12.zip")}, {11, "u11.zip", HashOf("u11.zip")}}); }

  void PublishSigned(const std::string& list, const std::string& signature) {
    // Kept so a test can compare it with the copy the updater stores under Update.
    servedSignature_ = signature;
    server.Serve("/autoupdate/version_list.vmq", list);
    server.Serve("/autoupdate/version_list.vmq.minisig", signature);
  }
  // Signs with the fixture's own key pair, the one Run passes in, so this overload always produces
  // a signature that should verify.
  void PublishSigned(const std::string& list) { PublishSigned(list, key.Sign(list)); }

  // ParseUpdateKeys reads the public key line of the fixture's key pair, so only signatures made
  // by that key pair can verify.
  int Run() { return RunUpdate(platform, &window, ParseUpdateKeys(key.PublicKeyLine())); }

  MinisignKey key;
  std::map<std::string, std::string> packageBytes_;
  std::string servedSignature_;
};

TEST_F(SignedRunTest, SignedListWithHashesInstallsAsWithoutKeys) {
  PublishSigned(GoodList());

  EXPECT_EQ(Run(), RunDone);

  EXPECT_EQ(window.Transcript(), kStart +
                                     L"Retrieving information from update server ... ok\r\n"
                                     L"Checking available updates ... ok\r\n"
                                     L"\r\nActual installed version: 10\r\nLast conducted update:\r\nUpdate 10\r\n\r\n"
                                     L"Available updates:\r\n"
                                     L"Update 11         size: 0.00 MB\r\n"
                                     L"Update 12         size: 0.00 MB\r\n"
                                     L"\r\nDownloading update \"Update 11\" ... ok\r\n"
                                     L"Processing update ... ok\r\n"
                                     L"\r\nDownloading update \"Update 12\" ... ok\r\n"
                                     L"Processing update ... ok\r\n");
  EXPECT_EQ(ReadFileBytes(Data("maps/river.dat")), "river 12");
  // The signature comes through the same client (here the configured proxy), right after the list.
  const auto requests = server.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_THAT(requests[1], ::testing::StartsWith("GET http://updates.tombal.example/autoupdate/version_list.vmq.minisig "
                                                 "HTTP/1.0\r\nHost: updates.tombal.example\r\n"));
  // The updater keeps the signature it verified next to the list in the Update folder.
  EXPECT_EQ(ReadFileBytes(Data("Update/version_list.vmq.minisig")), servedSignature_);
}

TEST_F(SignedRunTest, LegacySignatureIsAcceptedToo) {
  // The second argument asks MinisignKey for its other signature form, as the test name says, and
  // the run must still succeed.
  PublishSigned(GoodList(), key.Sign(GoodList(), true));
  EXPECT_EQ(Run(), RunDone);
  EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), kTown11);
}

struct ListRefusal {
  const char* what;
  // Receives the test and the good list and serves whatever variant of the list and signature the
  // case needs.
  void (*arrange)(SignedRunTest&, const std::string& list);
};

class ListRefusalTest : public SignedRunTest, public ::testing::WithParamInterface<ListRefusal> {
 public:
  // Public wrappers, because the lambdas in the instantiation below are outside the class and
  // cannot reach the protected PublishSigned and key.
  void Sign(const std::string& list, const std::string& signature) { PublishSigned(list, signature); }
  std::string SignWithOwnKey(const std::string& list) { return key.Sign(list); }
};

TEST_P(ListRefusalTest, NothingIsInstalledAndNothingChanges) {
  // Read before arrange and Run so that any rewrite of Update.ini, even with the same version,
  // would be caught.
  const std::string iniBefore = UpdateIni();
  GetParam().arrange(*this, GoodList());

  EXPECT_EQ(Run(), RunAborted);

  EXPECT_EQ(window.Transcript(), kStart + kUnverified);
  // No package may be fetched once the list fails verification.
  EXPECT_TRUE(RequestedPackages().empty());
  EXPECT_EQ(UpdateIni(), iniBefore);
  // No Logs folder means no per-update log was started.
  EXPECT_FALSE(IsFolder(Data("Update/Logs")));
  EXPECT_FALSE(IsFolder(Data("maps")));
}

INSTANTIATE_TEST_SUITE_P(
    Tamperings, ListRefusalTest,
    ::testing::Values(
        ListRefusal{"MissingSignature",
                    [](SignedRunTest& test, const std::string& list) {
                      // Serves only the list, so the request for the .minisig file finds nothing.
                      test.server.Serve("/autoupdate/version_list.vmq", list);
                    }},
        ListRefusal{"ChangedByte",
                    [](SignedRunTest& test, const std::string& list) {
                      // The downcast is valid because every parameter of this suite runs on a
                      // ListRefusalTest.
                      auto& self = static_cast<ListRefusalTest&>(test);
                      std::string changed = list;
                      // "<version>" is 9 characters, so offset 10 is the second digit of "11", and
                      // version 11 becomes 19. The signature is still made over the unchanged
                      // list.
                      changed[changed.find("<version>11") + 10] = '9';
                      self.Sign(changed, self.SignWithOwnKey(list));
                    }},
        ListRefusal{"OtherKey",
                    [](SignedRunTest& test, const std::string& list) {
                      // A freshly generated key pair that the updater does not know, signing the
                      // unchanged list.
                      MinisignKey stranger;
                      static_cast<ListRefusalTest&>(test).Sign(list, stranger.Sign(list));
                    }},
        ListRefusal{"ChangedTrustedComment",
                    [](SignedRunTest& test, const std::string& list) {
                      auto& self = static_cast<ListRefusalTest&>(test);
                      std::string signature = self.SignWithOwnKey(list);
                      // Changes "timestamp:1" (11 characters) to "timestamp:2" in the signature
                      // text. The list and its signature line are left unchanged, so only the
                      // trusted comment differs from what was signed.
                      signature.replace(signature.find("timestamp:1"), 11, "timestamp:2");
                      self.Sign(list, signature);
                    }},
        ListRefusal{"TruncatedSignature",
                    [](SignedRunTest& test, const std::string& list) {
                      auto& self = static_cast<ListRefusalTest&>(test);
                      std::string signature = self.SignWithOwnKey(list);
                      // Drops the last 20 bytes of the signature file.
                      self.Sign(list, signature.substr(0, signature.size() - 20));
                    }},
        ListRefusal{"GarbledSignature",
                    [](SignedRunTest& test, const std::string& list) {
                      auto& self = static_cast<ListRefusalTest&>(test);
                      std::string signature = self.SignWithOwnKey(list);
                      // Puts '%' 20 characters into the second line, which holds the base64
                      // signature; '%' is not a base64 character.
                      signature[signature.find('\n') + 20] = '%';
                      self.Sign(list, signature);
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SignedRunTest, GermanRefusalText) {
  // Catalogue() is written back after the run, because TOMBAL.INI switches the messages to German
  // and later tests expect the English texts.
  MessageCatalogue english = Catalogue();
  WriteFileBytes(Data("TOMBAL.INI"), "Sprache=deutsch\r\n");
  // The list is served without a signature, so the run is refused.
  server.Serve("/autoupdate/version_list.vmq", GoodList());

  EXPECT_EQ(Run(), RunAborted);

  EXPECT_THAT(window.Transcript(), EndsWith(L"Prüfe verfügbare Updates ... fehlgeschlagen\r\n"
                                            L"Fehler: Die Update Informationen konnten nicht verifiziert werden.\r\n"));
  Catalogue() = english;
}

TEST_F(SignedRunTest, EntryWithoutValidHashIsRefusedBeforeDownload) {
  // The three cases are no field at all, a hash missing its first hex digit (63 digits), and text
  // that is not hex.
  for (const std::string& field : {std::string(), HashOf("u11.zip").substr(1), std::string("not a hash")}) {
    SCOPED_TRACE(field);
    // Each pass resets the Update folder and reruns only RunFixture::SetUp. That restores
    // Update.ini at version 10 without republishing the packages, which are still served from
    // SetUp.
    std::filesystem::remove_all(Data("Update"));
    RunFixture::SetUp();
    // A fresh recorder, so each pass's transcript starts empty.
    window = WindowRecorder();
    PublishSigned(List({{11, "u11.zip", field}}));

    EXPECT_EQ(Run(), RunAborted);

    EXPECT_THAT(window.Transcript(), EndsWith(L"\r\nDownloading update \"Update 11\" ... failed\r\n"
                                              L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n"));
    // The signed list is accepted, but the entry is refused before its download starts, so no
    // package request appears.
    EXPECT_EQ(LogBody(11), "Error: The signed version list gives no SHA-256 for this package.\r\nUpdate aborted!");
    EXPECT_TRUE(RequestedPackages().empty());
  }
}

// The server's package is not the one the list names: nothing of it is used.
TEST_F(SignedRunTest, PackageThatFailsItsCheckIsDeletedAndNothingIsExtracted) {
  const std::string u11 = packageBytes_["u11.zip"];
  // A package longer than the listed size would be cut off by the size limit, which is a different
  // failure than the hash check tested here.
  ASSERT_LT(packageBytes_["u12.zip"].size(), u11.size());  // a longer one would end at the listed size instead
  std::string oneByteAltered = u11;
  // Flips one bit of the middle byte, so the size is unchanged and only the hash differs.
  oneByteAltered[oneByteAltered.size() / 2] ^= 0x20;
  const struct {
    const char* what;
    std::string served;
  } cases[] = {
      {"swapped for another listed package", packageBytes_["u12.zip"]},
      {"one byte altered", oneByteAltered},
      {"cut short", u11.substr(0, u11.size() - 1)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::filesystem::remove_all(Data("Update"));
    RunFixture::SetUp();
    window = WindowRecorder();
    // Overrides the correct package that SetUp served, and the signed list still names u11's real
    // size and hash.
    server.Serve("/autoupdate/updates/u11.zip", each.served);
    PublishSigned(List({{11, "u11.zip", HashOf("u11.zip")}}));

    EXPECT_EQ(Run(), RunAborted);

    EXPECT_THAT(window.Transcript(), EndsWith(L"\r\nDownloading update \"Update 11\" ... failed\r\n"
                                              L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n"));
    // The log gives the expected and actual sizes and hashes side by side. In the "cut short" case
    // they differ by exactly one byte.
    EXPECT_THAT(LogBody(11), HasSubstr("Error: Update package failed verification.\r\nExpected size   : " +
                                       std::to_string(u11.size()) + "\r\nActual size     : " +
                                       std::to_string(each.served.size()) + "\r\nExpected SHA-256: " +
                                       HashOf("u11.zip") + "\r\nActual SHA-256  : " + HexOf(each.served) +
                                       "\r\nUpdate aborted!"));
    // The failed package, its temporary download and any extracted script must all be removed.
    EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip")));
    EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip.tmp")));
    EXPECT_FALSE(IsRegularFile(Data("Update/update_script.vmq")));
    EXPECT_FALSE(IsFolder(Data("maps")));
    // "version=10\r" is 11 characters, so the installed version stays 10.
    EXPECT_EQ(UpdateIni().substr(0, 11), "version=10\r");
  }
}

TEST_F(SignedRunTest, LeftoverPackageIsUsedOnlyWhenItsHashMatches) {
  std::filesystem::create_directories(Data("Update/Packages"));
  std::string tampered = packageBytes_["u11.zip"];
  // Flips the lowest bit of the middle byte, so the file keeps the listed size and only its hash
  // gives it away.
  tampered[tampered.size() / 2] ^= 1;
  WriteFileBytes(Data("Update/Packages/u11.zip"), tampered);
  WriteFileBytes(Data("Update/Packages/u12.zip"), packageBytes_["u12.zip"]);
  PublishSigned(GoodList());

  EXPECT_EQ(Run(), RunDone);

  // The tampered one (of the listed size) is fetched again; the good one is used as it is.
  EXPECT_EQ(RequestedPackages(), std::vector<std::string>{"u11.zip"});
  EXPECT_EQ(ReadFileBytes(Data("Update/Packages/u11.zip")), packageBytes_["u11.zip"]);
  EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), kTown11);
  EXPECT_THAT(LogBody(12), HasSubstr("Update package already exists:"));
}

// Without keys, an entry whose sha256 belongs to u12 still installs u11, and no signature is
// requested.
TEST_F(SignedRunTest, WithoutKeysTheHashFieldIsNotLookedAt) {
  const std::string list = List({{11, "u11.zip", HashOf("u12.zip")}});
  server.Serve("/autoupdate/version_list.vmq", list);

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), kTown11);
  for (const auto& path : server.RequestedPaths()) EXPECT_THAT(path, ::testing::Not(HasSubstr("minisig")));
}

}  // namespace
}  // namespace tombal::testing
