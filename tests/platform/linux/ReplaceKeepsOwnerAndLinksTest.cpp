// A file replaced through a temporary file and a rename keeps who owns it,
// and a symbolic link is written through, not replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileStreams.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Owner and group IDs other than root's, so finding them on the replaced file shows they were
// carried over. chown takes numeric IDs, so no such user needs to exist.
constexpr uid_t kOtherUser = 12345;
constexpr gid_t kOtherGroup = 23456;

// True only if creating, writing and Commit all succeed; the && chain stops at the first failure.
bool Replace(const std::string& path, const std::string& bytes) {
  auto file = OutputFile::Create(path, OutputFile::Kind::ReplaceWhenComplete);
  return file && file->Write(bytes) && file->Commit();
}

// Names are sorted so they compare as a list, and a leftover temporary file would show up as an
// extra name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// lstat reports a link as a link instead of following it, which the link checks need. A failed
// call is reported with its path but still returns the zeroed struct.
struct stat Status(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

class ReplaceOwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Giving a file to another user needs root, so without it the suite is skipped instead of
    // failing.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::filesystem::create_directories(dir.Join("data"));
    std::filesystem::create_directories(dir.Join("links"));
    WriteFileBytes(target, "old bytes");
    ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);  // after chown, which would clear set-id bits
  }

  // The target must still be a regular file with the owner, group and permission bits from SetUp
  // (07777 also covers the set-id and sticky bits). It must hold the new bytes and be the only
  // file in data, so no temporary file was left beside it.
  void ExpectTargetReplacedAsItWas() {
    struct stat info = Status(target);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_gid, kOtherGroup);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(target), "new bytes");
    EXPECT_EQ(FilesIn(dir.Join("data")), std::vector<std::string>{"table.dat"});
  }

  TempDir dir;
  // Built from dir, so dir must be declared first; members are initialised in declaration order.
  const std::string target = dir.Join("data/table.dat");
};

TEST_F(ReplaceOwnershipTest, OwnerGroupAndModeAreKept) {
  ASSERT_TRUE(Replace(target, "new bytes"));
  ExpectTargetReplacedAsItWas();
}

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link (below the temporary folder) -> what it holds
  std::string written;                                     // the path the replacement is given
};
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// In Chain, links/first points to second, which resolves inside links and points on to the data
// file, so the write must follow two links.
class ReplaceThroughLinkTest : public ReplaceOwnershipTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ReplaceThroughLinkTest, LinkStaysAndItsTargetGetsTheNewBytes) {
  for (const auto& [link, content] : GetParam().links) {
    // A leading slash becomes a path below the temporary folder; any other content is stored as it
    // is and resolves relative to the link's folder.
    std::string linkTarget = content.starts_with("/") ? dir.Join(content.substr(1)) : content;
    ASSERT_EQ(symlink(linkTarget.c_str(), dir.Join(link).c_str()), 0) << link;
  }

  ASSERT_TRUE(Replace(dir.Join(GetParam().written), "new bytes"));

  ExpectTargetReplacedAsItWas();
  for (const auto& [link, content] : GetParam().links) {
    // Each link is still a link afterwards, and the links folder holds no more entries than links
    // made, so nothing was written beside them.
    EXPECT_TRUE(S_ISLNK(Status(dir.Join(link)).st_mode)) << link;
  }
  EXPECT_EQ(FilesIn(dir.Join("links")).size(), GetParam().links.size());
}

// A leading "/" stands for the temporary folder.
INSTANTIATE_TEST_SUITE_P(
    Links, ReplaceThroughLinkTest,
    ::testing::Values(LinkCase{"Absolute", {{"links/table.dat", "/data/table.dat"}}, "links/table.dat"},
                      LinkCase{"Relative", {{"links/table.dat", "../data/table.dat"}}, "links/table.dat"},
                      LinkCase{"Chain",
                               {{"links/first", "second"}, {"links/second", "../data/table.dat"}},
                               "links/first"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplaceOwnershipTest, LinkToAMissingFileCreatesItWhereTheLinkPoints) {
  // A dangling relative link; the file it names does not exist yet.
  ASSERT_EQ(symlink("../data/new.dat", dir.Join("links/new.dat").c_str()), 0);

  ASSERT_TRUE(Replace(dir.Join("links/new.dat"), "created"));

  EXPECT_TRUE(S_ISLNK(Status(dir.Join("links/new.dat")).st_mode));
  EXPECT_EQ(ReadFileBytes(dir.Join("data/new.dat")), "created");
  // The new file is created where the link points, with permission bits 0644, and the link stays.
  EXPECT_EQ((Status(dir.Join("data/new.dat")).st_mode & 07777), 0644u);
}

TEST_F(ReplaceOwnershipTest, UnfinishedReplacementThroughALinkLeavesEverythingAsItWas) {
  ASSERT_EQ(symlink("../data/table.dat", dir.Join("links/table.dat").c_str()), 0);
  {
    // The file object is destroyed at the end of this block without Commit.
    auto file = OutputFile::Create(dir.Join("links/table.dat"), OutputFile::Kind::ReplaceWhenComplete);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("never finished"));
  }
  // Nothing changed: the old bytes stay, and neither folder holds a temporary file.
  EXPECT_EQ(ReadFileBytes(target), "old bytes");
  EXPECT_EQ(FilesIn(dir.Join("data")), std::vector<std::string>{"table.dat"});
  EXPECT_EQ(FilesIn(dir.Join("links")), std::vector<std::string>{"table.dat"});
}

}  // namespace
}  // namespace tombal
