/*
 * Runs the publication checker on recorded minisign output: SetUp copies the recorded list and
 * package into a temporary folder, UseSignature places one signature beside the list, and Check
 * verifies it all against the vendor key. A passing publication gives an empty problem list. Each
 * fault case corrupts exactly one file and expects exactly one problem whose text names that
 * fault.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/RecordedMinisignKey.h"
#include "tests/support/TempDir.h"
#include "tools/publish/ListCheck.h"

namespace tombal::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The recorded publication (list, package, signatures made by the real
// minisign), checked where no minisign can sign: the Windows build under Wine.
class RecordedPublicationTest : public ::testing::Test {
 public:
  // EachFaultIsNamed calls this again before every case, so the file the previous case altered is
  // written back from the recording.
  void SetUp() override {
    std::filesystem::create_directories(dir.Join("packages"));
    WriteFileBytes(dir.Join("packages/u11.zip"), ReadFileBytes(MinisignVectorPath("u11.zip")));
    WriteFileBytes(ListPath(), RecordedList());
  }
  std::string ListPath() const { return dir.Join("version_list.vmq"); }
  void UseSignature(const std::string& vector) {
    WriteFileBytes(ListPath() + ".minisig", ReadFileBytes(MinisignVectorPath(vector)));
  }
  std::vector<std::string> Check() {
    // The tests treat an empty result as a passing publication and read each string as one
    // problem.
    return publish::CheckPublication({ListPath(), dir.Join("packages"), MinisignVectorPath("vendor.pub")});
  }

  TempDir dir;
};

TEST_F(RecordedPublicationTest, SignaturesOfBothKindsPass) {
  for (const char* vector : {"list.vmq.vendor.minisig", "list.vmq.vendor.legacy.minisig"}) {
    UseSignature(vector);
    EXPECT_THAT(Check(), ElementsAre()) << vector;
  }
}

TEST_F(RecordedPublicationTest, EachFaultIsNamed) {
  std::string alteredPackage = ReadFileBytes(MinisignVectorPath("u11.zip"));
  // Flipping the lowest bit of the middle byte keeps the size but changes the package's SHA-256,
  // which no longer matches the listed one.
  alteredPackage[alteredPackage.size() / 2] ^= 1;
  std::string changedComment = ReadFileBytes(MinisignVectorPath("list.vmq.vendor.minisig"));
  // Both strings are 11 characters, so only the trusted comment's text changes; the recorded
  // vector is expected to contain "timestamp:1".
  changedComment.replace(changedComment.find("timestamp:1"), 11, "timestamp:9");
  const struct {
    const char* what;
    std::string file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"another key", ListPath() + ".minisig", ReadFileBytes(MinisignVectorPath("list.vmq.stranger.minisig")),
       "made with another key"},
      {"changed trusted comment", ListPath() + ".minisig", changedComment, "trusted comment was changed"},
      {"changed list", ListPath(), RecordedList() + "\r\n", "does not match the list"},
      {"altered package", dir.Join("packages/u11.zip"), alteredPackage, "listed SHA-256 "},
  };
  for (const auto& each : cases) {
    SetUp();
    UseSignature("list.vmq.vendor.minisig");
    WriteFileBytes(each.file, each.bytes);
    const auto problems = Check();
    ASSERT_EQ(problems.size(), 1u) << each.what << ": " << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], HasSubstr(each.message)) << each.what;
  }
}

}  // namespace
}  // namespace tombal::testing
