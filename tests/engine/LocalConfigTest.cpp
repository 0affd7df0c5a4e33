/*
 * Pins down how ReadLocalConfig parses Update/Update.ini into a LocalConfig and into the
 * downloader's host, proxy and port, and how WriteLocalConfig rewrites only the version and text
 * lines. Read cases start from sentinel values, write one file and compare every field, so a key
 * that is ignored shows as an unchanged sentinel. Rewrite cases compare the exact bytes afterwards
 * and check that the folder holds only Update.ini. Further tests cover a missing or unreadable
 * file, a failed create, kept permissions and a full disk, each of which must leave the old file
 * as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>

#include "BuildSettings.h"
#include "engine/LocalConfig.h"
#include "platform/TextConversion.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FakePlatform;
using testing::ReadFileBytes;
using testing::SmallTmpfs;
using testing::TempDir;
using testing::WriteFileBytes;

// Expected host for a server value: the tests expect the build's domain suffix, as Latin-1 bytes,
// to be appended.
std::string WithSuffix(const std::string& server) { return server + ToLatin1(settings::DomainSuffix); }

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  // Collects bare file names, so comparing with a set also proves that no extra file was left
  // beside Update.ini.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// What a run holds before Update.ini is read; a key the file lacks leaves its value as it was.
constexpr std::int32_t kOldVersion = -7, kOldTextIndex = -8, kOldPort = -9;
const std::wstring kOldText = L"old text";
const std::string kOldHost = "old.host", kOldProxy = "old.proxy";

struct ReadCase {
  const char* name;
  std::string content;
  std::int32_t version = kOldVersion;
  bool versionMissing = false;
  std::int32_t textindex = kOldTextIndex;
  std::wstring text = kOldText;
  std::string host = kOldHost;
  std::string proxy = kOldProxy;
  std::int32_t port = kOldPort;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

ReadCase Case(const char* name, std::string content) {
  ReadCase result;
  result.name = name;
  result.content = std::move(content);
  return result;
}

template <typename Field, typename Value>
ReadCase With(ReadCase base, Field ReadCase::*field, Value value) {
  base.*field = value;
  return base;
}

const std::string kFullFile =
    "version=12\r\ntextindex=3\r\ntext=Update 12\r\nserver=updates\r\nproxy=proxy.local\r\nport=8080\r\n";
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
constexpr auto kMin = std::numeric_limits<std::int32_t>::min();

// The cases fix how values are cut. Server and proxy drop their last two bytes whether or not they
// are a line end, so updates followed by a lone line feed keeps update, and a value shorter than
// two bytes is kept whole. Text keeps its line end. Version is read as a signed decimal after
// blanks, stops at the first non-digit, gives 0 with no digits and clamps to the int32 range.
const ReadCase kReadCases[] = {
    [] {
      // EveryKey sets all six values at once, so a key read into the wrong field would show here.
      ReadCase c = Case("EveryKey", kFullFile);
      c.version = 12;
      c.textindex = 3;
      c.text = L"Update 12\r\n";
      c.host = WithSuffix("updates");
      c.proxy = "proxy.local";
      c.port = 8080;
      return c;
    }(),
    With(Case("NoLinesAtAll", ""), &ReadCase::versionMissing, true),
    Case("OneBlankLineCountsAsALine", "\r\n"),
    Case("KeysAreCaseSensitiveAndAtTheStart", "Version=5\r\n version=6\r\nServer=x\r\n;port=1\r\n"),
    With(Case("LastKeyWins", "version=3\r\nversion=9\r\n"), &ReadCase::version, 9),
    With(Case("LastServerWins", "server=first\r\nserver=second\r\n"), &ReadCase::host, WithSuffix("second")),
    With(Case("TextIndexIsNotText", "textindex=17\r\n"), &ReadCase::textindex, 17),
    With(Case("TextKeepsItsLineEnd", "text=Update 4\r\n"), &ReadCase::text, std::wstring(L"Update 4\r\n")),
    With(Case("TextBytesAreLatin1",
              "text=Gr\xFC\xDF"
              "e\r\n"),
         &ReadCase::text, std::wstring(L"Grüße\r\n")),
    With(Case("LastTextWithoutLineEnd", "text=Update 4"), &ReadCase::text, std::wstring(L"Update 4")),
    With(Case("VersionWithNothing", "version=\r\n"), &ReadCase::version, 0),
    With(Case("VersionWithLettersAfterDigits", "version=12abc\r\n"), &ReadCase::version, 12),
    With(Case("VersionWithLettersFirst", "version=abc12\r\n"), &ReadCase::version, 0),
    With(Case("VersionWithBlanksAndSign", "version= \t-5\r\n"), &ReadCase::version, -5),
    With(Case("VersionWithPlus", "version=+8\r\n"), &ReadCase::version, 8),
    With(Case("VersionTooLargeIsClamped", "version=99999999999\r\n"), &ReadCase::version, kMax),
    With(Case("VersionTooSmallIsClamped", "version=-99999999999\r\n"), &ReadCase::version, kMin),
    With(Case("VersionSmallestInteger", "version=-2147483648\r\n"), &ReadCase::version, kMin),
    With(Case("PortNumber", "port=8080\r\n"), &ReadCase::port, 8080),
    With(Case("ServerGetsDomainSuffix", "server=updates\r\n"), &ReadCase::host, WithSuffix("updates")),
    With(Case("LastServerWithoutLineEndLosesTwo", "; settings\r\nserver=updates"), &ReadCase::host,
         WithSuffix("updat")),
    With(Case("LastProxyWithoutLineEndLosesTwo", "; settings\r\nproxy=proxyhost"), &ReadCase::proxy,
         std::string("proxyho")),
    With(Case("ServerLoneLineFeedLosesOneCharacter", "server=updates\n"), &ReadCase::host, WithSuffix("update")),
    With(Case("ServerTooShortForALineEndKeepsTheRest", "server=x"), &ReadCase::host, WithSuffix("x")),
    With(Case("ProxyTooShortForALineEndKeepsTheRest", "proxy=y"), &ReadCase::proxy, std::string("y")),
    With(Case("EmptyProxyMeansDirect", "proxy=\r\n"), &ReadCase::proxy, std::string()),
    // A line longer than 99 bytes arrives in pieces; the tail is a line of its own.
    [] {
      // text= plus 94 bytes fills the 99-byte first piece exactly, so version=5 starts the next
      // piece and is read as a key, while text keeps just the 94 n's with no line end.
      ReadCase c = Case("TailOfALongLineMatchesAKey", "text=" + std::string(94, 'n') + "version=5\r\n");
      c.text = std::wstring(94, L'n');
      c.version = 5;
      return c;
    }(),
    With(Case("LongServerLineCutInItsFirstPiece", "server=" + std::string(92, 'a') + "\r\n"), &ReadCase::host,
         WithSuffix(std::string(90, 'a'))),
    With(Case("LongCommentHidesNothing", std::string(150, '#') + "\r\nport=21\r\n"), &ReadCase::port, 21),
};

class ReadLocalConfigTest : public ::testing::TestWithParam<ReadCase> {
 protected:
  // Gives the downloader and config the sentinel values before the file is read, and creates the
  // Update folder that holds the file.
  void SetUp() override {
    std::filesystem::create_directory(dir.Join("Update"));
    downloader.SetHost(kOldHost);
    downloader.SetProxy(kOldProxy);
    downloader.SetPort(kOldPort);
    config.version = kOldVersion;
    config.textindex = kOldTextIndex;
    config.text = kOldText;
  }

  TempDir dir;
  FakePlatform platform;
  LocalConfig config;
  HttpDownloader downloader;
};

TEST_P(ReadLocalConfigTest, GivesConfigAndServerSettings) {
  const ReadCase& expected = GetParam();
  WriteFileBytes(dir.Join("Update/Update.ini"), expected.content);

  // Returns 0 once the file could be read, even when it is empty or holds no known key.
  EXPECT_EQ(ReadLocalConfig(platform, dir.Prefix(), config, downloader), 0);

  EXPECT_EQ(config.version, expected.version);
  // versionMissing follows whether any line was read, not whether a version key was found: an
  // empty file sets it, a single blank line or a file without version= does not.
  EXPECT_EQ(config.versionMissing, expected.versionMissing);
  EXPECT_EQ(config.textindex, expected.textindex);
  EXPECT_EQ(config.text, expected.text);
  EXPECT_EQ(downloader.GetHost(), expected.host);
  EXPECT_EQ(downloader.GetProxy(), expected.proxy);
  EXPECT_EQ(downloader.GetPort(), expected.port);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadLocalConfigTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LocalConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(dir.Join("Update")); }
  // Spells the path with backslashes after the data prefix, the form handed to FailOn in the
  // failed-create test.
  std::wstring IniPath() const { return dir.Prefix() + L"Update\\Update.ini"; }

  TempDir dir;
  FakePlatform platform;
};

TEST_F(LocalConfigFileTest, ReadWithoutFileChangesNothing) {
  LocalConfig config;
  config.version = kOldVersion;
  HttpDownloader downloader;
  downloader.SetHost(kOldHost);

  // No file gives 1, sets versionMissing and leaves the old version and host in place.
  EXPECT_EQ(ReadLocalConfig(platform, dir.Prefix(), config, downloader), 1);

  EXPECT_EQ(config.version, kOldVersion);
  EXPECT_TRUE(config.versionMissing);
  EXPECT_EQ(downloader.GetHost(), kOldHost);
}

TEST_F(LocalConfigFileTest, ReadOfAFolderNamedLikeTheFileFails) {
  // A folder at the file's path also counts as a failed read and sets versionMissing.
  std::filesystem::create_directory(dir.Join("Update/Update.ini"));
  LocalConfig config;
  HttpDownloader downloader;
  EXPECT_EQ(ReadLocalConfig(platform, dir.Prefix(), config, downloader), 1);
  EXPECT_TRUE(config.versionMissing);
}

struct RewriteCase {
  const char* name;
  std::string before;
  std::int32_t version;
  std::wstring text;
  std::string after;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

// Every line starting exactly with version= or text= is replaced whole, duplicates included. Lines
// with textindex=, Version= and anything else are kept. Lone line feeds become CR LF, and a last
// line without a line end stays without one. Text characters outside Latin-1 become a question
// mark.
const RewriteCase kRewriteCases[] = {
    {"FiveLines", "version=3\r\ntext=A\r\nserver=updates\r\nproxy=\r\nport=80\r\n", 4, L"B",
     "version=4\r\ntext=B\r\nserver=updates\r\nproxy=\r\nport=80\r\n"},
    {"DuplicateKeysAllKept", "version=1\r\ntext=A\r\nport=80\r\nversion=2\r\ntext=C\r\nport=81\r\n", 7, L"U7",
     "version=7\r\ntext=U7\r\nport=80\r\nversion=7\r\ntext=U7\r\nport=81\r\n"},
    {"NoFinalLineEnd", "version=3\r\ntext=A", 4, L"B", "version=4\r\ntext=B"},
    {"LoneLineFeedsBecomeCrLf", "version=3\ntext=A\nport=80\n", 4, L"B", "version=4\r\ntext=B\r\nport=80\r\n"},
    {"MissingVersionStaysMissing", "text=A\r\nport=80\r\n", 4, L"B", "text=B\r\nport=80\r\n"},
    {"TextIndexUntouched", "textindex=3\r\ntext=A\r\n", 4, L"B", "textindex=3\r\ntext=B\r\n"},
    {"TextWrittenAsLatin1", "text=A\r\n", 4, L"Update für Büro", "text=Update f\xFCr B\xFCro\r\n"},
    {"TextBeyondLatin1", "text=A\r\n", 4, L"Ωmega", "text=?mega\r\n"},
    {"NegativeVersion", "version=3\r\n", -2, L"B", "version=-2\r\n"},
    {"WholeVersionLineReplaced", "version=3 (old)\r\n", 4, L"B", "version=4\r\n"},
    {"BlankAndOtherLinesKept", "[Update]\r\n\r\nversion=3\r\nVersion=1\r\n", 4, L"B",
     "[Update]\r\n\r\nversion=4\r\nVersion=1\r\n"},
    {"EmptyFileStaysEmpty", "", 4, L"B", ""},
};

class WriteLocalConfigTest : public LocalConfigFileTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(WriteLocalConfigTest, RewritesVersionAndTextLines) {
  const RewriteCase& c = GetParam();
  WriteFileBytes(dir.Join("Update/Update.ini"), c.before);

  EXPECT_EQ(WriteLocalConfig(platform, dir.Prefix(), c.version, c.text), 0);

  EXPECT_EQ(ReadFileBytes(dir.Join("Update/Update.ini")), c.after);
  // Only Update.ini may remain in the folder afterwards, so any temporary copy the rewrite uses
  // has to be gone.
  EXPECT_EQ(FilesIn(dir.Join("Update")), std::set<std::string>{"Update.ini"});
}

INSTANTIATE_TEST_SUITE_P(Files, WriteLocalConfigTest, ::testing::ValuesIn(kRewriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalConfigFileTest, NextReadSeesTheRewrite) {
  WriteFileBytes(dir.Join("Update/Update.ini"), kFullFile);
  // The rewritten text line is read back with its CR LF kept, and the untouched textindex and port
  // lines still parse.
  ASSERT_EQ(WriteLocalConfig(platform, dir.Prefix(), 13, L"Update für 13"), 0);

  LocalConfig config;
  HttpDownloader downloader;
  ASSERT_EQ(ReadLocalConfig(platform, dir.Prefix(), config, downloader), 0);
  EXPECT_EQ(config.version, 13);
  EXPECT_EQ(config.text, L"Update für 13\r\n");
  EXPECT_EQ(config.textindex, 3);
  EXPECT_EQ(downloader.GetPort(), 8080);
}

TEST_F(LocalConfigFileTest, RewriteKeepsPermissions) {
  WriteFileBytes(dir.Join("Update/Update.ini"), kFullFile);
  // A mode other than the default for new files, so a rewrite that came back with default
  // permissions would show here.
  std::filesystem::permissions(dir.Join("Update/Update.ini"), std::filesystem::perms(0640));
  ASSERT_EQ(WriteLocalConfig(platform, dir.Prefix(), 4, L"B"), 0);
  EXPECT_EQ(testing::FileMode(dir.Join("Update/Update.ini")), 0640u);
}

TEST_F(LocalConfigFileTest, RewriteWithoutFileCreatesNone) {
  // Without a file the rewrite returns 1 and creates nothing, not even an empty Update.ini.
  EXPECT_EQ(WriteLocalConfig(platform, dir.Prefix(), 4, L"B"), 1);
  EXPECT_TRUE(FilesIn(dir.Join("Update")).empty());
}

TEST_F(LocalConfigFileTest, RewriteThatCannotCreateKeepsOldFile) {
  WriteFileBytes(dir.Join("Update/Update.ini"), kFullFile);
  // Makes creating Update.ini for writing fail, so the rewrite cannot produce its new copy.
  platform.FailOn(FakePlatform::Operation::CreateForWriting, IniPath());

  EXPECT_EQ(WriteLocalConfig(platform, dir.Prefix(), 4, L"B"), 1);

  EXPECT_EQ(ReadFileBytes(dir.Join("Update/Update.ini")), kFullFile);
}

// A read error part way must not turn into a rewrite with lines missing.
TEST_F(LocalConfigFileTest, RewriteOfAFileThatFailsToReadChangesNothing) {
  // Reading /proc/self/mem from its start fails on Linux, because address zero is not mapped.
  std::filesystem::create_symlink("/proc/self/mem", dir.Join("Update/Update.ini"));

  EXPECT_EQ(WriteLocalConfig(platform, dir.Prefix(), 4, L"B"), 1);

  // The link must still be a link; a completed rewrite would have put a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Join("Update/Update.ini")));
  EXPECT_EQ(FilesIn(dir.Join("Update")), std::set<std::string>{"Update.ini"});
}

TEST(LocalConfigDiskFullTest, RewriteOnAFullDiskKeepsOldFile) {
  TempDir dir;
  // A 64 KiB tmpfs over the Update folder, so filling it is quick and affects nothing else.
  SmallTmpfs disk(dir.Join("Update"), "64k");
  // Where the tmpfs cannot be mounted the case is skipped, printing the mount error instead of
  // failing.
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.Error();
  const std::string old = kFullFile + std::string(3000, '#');
  WriteFileBytes(disk.Join("Update.ini"), old);
  // Takes the remaining space with a file named filler, so writing a new copy of Update.ini runs
  // out of room.
  disk.FillUp("filler");
  FakePlatform platform;

  EXPECT_EQ(WriteLocalConfig(platform, dir.Prefix(), 4, L"B"), 1);

  EXPECT_EQ(ReadFileBytes(disk.Join("Update.ini")), old);
  // filler is the only other entry, so no partial copy was left behind.
  EXPECT_EQ(FilesIn(dir.Join("Update")), (std::set<std::string>{"Update.ini", "filler"}));
}

}  // namespace
}  // namespace tombal
