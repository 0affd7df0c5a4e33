/*
 * Tests SwitchToWorkingCopy on a FakePlatform whose program folder is a temporary directory
 * holding a launcher, update.exe. Missing administrator rights end the run with an error box,
 * whatever the name. A name ending exactly in update.exe, with case counted, waits, copies itself
 * over update_.exe and starts that copy. Any other name goes on at once. The fake records waits
 * and starts, and message boxes go to a callback that only collects them.
 */
#include "app/SwitchToWorkingCopy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakePlatform;

// One message box the switch asked to show, kept in the order of the calls.
struct ShownBox {
  std::wstring text;
  std::wstring caption;
};

// The program folder with a launcher in it; the fake answers with a path in it.
class SwitchTest : public ::testing::Test {
 protected:
  // Mode 0751 is set so that a copy can be checked for carrying the launcher's permission bits
  // over.
  SwitchTest() {
    testing::WriteFileBytes(dir_.Join("update.exe"), kLauncherBytes);
    chmod(dir_.Join("update.exe").c_str(), 0751);
  }

  std::wstring PathOf(const std::string& name) const { return Wide(dir_.Join(name)); }
  std::string FileAt(const std::string& name) const { return dir_.Join(name); }
  // The fake reports this path as the running program.
  void RunAs(const std::string& name) { platform_.executablePath = PathOf(name); }

  int Switch() {
    return SwitchToWorkingCopy(platform_, [this](const std::wstring& text, const std::wstring& caption) {
      boxes_.push_back({text, caption});
    });
  }

  static std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

  // The explicit count of 13 keeps the NUL, CR, LF and 0xff bytes and also the literal's closing
  // NUL, so a copy made as text would differ.
  const std::string kLauncherBytes = std::string("launcher\0\r\n\xff", 13);
  testing::TempDir dir_;
  FakePlatform platform_;
  std::vector<ShownBox> boxes_;
};

class WithoutRightsTest : public SwitchTest, public ::testing::WithParamInterface<const char*> {};

// Without rights nothing is waited for, started or copied, whichever of the two names runs.
TEST_P(WithoutRightsTest, ShowsTheErrorBoxAndEnds) {
  RunAs(GetParam());
  platform_.admin = false;
  EXPECT_EQ(Switch(), SwitchEnd);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, L"Attention!");
  EXPECT_TRUE(boxes_[0].text.starts_with(L"Missing administrator rights are preventing the online update"));
  EXPECT_THAT(platform_.waits, IsEmpty());
  EXPECT_THAT(platform_.starts, IsEmpty());
  EXPECT_FALSE(testing::IsRegularFile(FileAt("update_.exe")));
}

INSTANTIATE_TEST_SUITE_P(Names, WithoutRightsTest, ::testing::Values("update.exe", "update_.exe"));

// Any name but one ending exactly in "update.exe" does the work itself.
class WorkingCopyNameTest : public SwitchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkingCopyNameTest, GoesOnWithoutWaitOrCopy) {
  platform_.executablePath = Wide(GetParam());
  EXPECT_EQ(Switch(), SwitchGoOn);
  EXPECT_THAT(boxes_, IsEmpty());
  EXPECT_THAT(platform_.waits, IsEmpty());
  EXPECT_THAT(platform_.starts, IsEmpty());
  EXPECT_FALSE(testing::IsRegularFile(FileAt("update_.exe")));
}

// Case changes, a suffix after the name, a shorter name and an empty path all count as other
// names.
INSTANTIATE_TEST_SUITE_P(Names, WorkingCopyNameTest,
                         ::testing::Values("/opt/tombal/update_.exe", "/opt/tombal/Update.exe",
                                           "/opt/tombal/UPDATE.EXE", "/opt/tombal/update.exe.bak",
                                           "/opt/tombal/update.ex", "pdate.exe", ""));

// The two waits come in this order, the older copy is replaced byte for byte with mode 0751, and
// it starts with no parameters and without waiting.
TEST_F(SwitchTest, LauncherRenewsTheWorkingCopyAndStartsIt) {
  testing::WriteFileBytes(FileAt("update_.exe"), "an older working copy");
  RunAs("update.exe");
  EXPECT_EQ(Switch(), SwitchEnd);
  EXPECT_THAT(platform_.waits, ElementsAre(3000, 2000));
  EXPECT_EQ(testing::ReadFileBytes(FileAt("update_.exe")), kLauncherBytes);
  EXPECT_EQ(testing::FileMode(FileAt("update_.exe")), 0751u);
  ASSERT_EQ(platform_.starts.size(), 1u);
  EXPECT_EQ(platform_.starts[0].path, PathOf("update_.exe"));
  EXPECT_EQ(platform_.starts[0].parameters, L"");
  EXPECT_EQ(platform_.starts[0].wait, ProgramWait::No);
  EXPECT_THAT(boxes_, IsEmpty());
}

// When update_.exe cannot be created for writing, the older copy stays as it was and is still
// started.
TEST_F(SwitchTest, FailedCopyStartsTheOlderWorkingCopy) {
  testing::WriteFileBytes(FileAt("update_.exe"), "an older working copy");
  platform_.FailOn(FakePlatform::Operation::CreateForWriting, PathOf("update_.exe"));
  RunAs("update.exe");
  EXPECT_EQ(Switch(), SwitchEnd);
  EXPECT_EQ(testing::ReadFileBytes(FileAt("update_.exe")), "an older working copy");
  EXPECT_THAT(platform_.waits, ElementsAre(3000, 2000));
  ASSERT_EQ(platform_.starts.size(), 1u);
  EXPECT_EQ(platform_.starts[0].path, PathOf("update_.exe"));
}

// The launcher cannot be opened, so nothing is copied; the start is tried once, fails, and still
// no box is shown.
TEST_F(SwitchTest, FailedStartStillEndsTheLauncher) {
  platform_.FailOn(FakePlatform::Operation::OpenForReading, PathOf("update.exe"));
  platform_.startSucceeds = false;
  RunAs("update.exe");
  EXPECT_EQ(Switch(), SwitchEnd);
  EXPECT_FALSE(testing::IsRegularFile(FileAt("update_.exe")));
  EXPECT_EQ(platform_.starts.size(), 1u);
  EXPECT_THAT(boxes_, IsEmpty());
}

}  // namespace
}  // namespace tombal
