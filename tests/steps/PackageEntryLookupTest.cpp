// How a requested entry name finds an entry: backslashes as '/', "./" and
// "../" segments resolved, then the exact name, letter case included.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// One lookup: the wide name passed to ExtractFromPackage, and the stored name whose data ("data of
// " plus that name) must land in the target.
struct LookupCase {
  const char* name;
  const wchar_t* requested;
  const char* found;  // the stored name whose data arrive; null: none
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

// Stored names as some archivers write them: Python keeps "./" and "/" in front.
constexpr const char* kMakePackage =
    "import sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
    "    for name in ['a.txt', 'd/e.txt', 'd/f/g.txt', './dot.txt', '/abs.txt', 'x//y.txt', 'caf\\u00e9.txt', 'd/']:\n"
    "        z.writestr(name, 'data of ' + name)\n";

// Every case reads one package built once per suite from kMakePackage; each entry holds "data of "
// followed by its stored name.
class EntryLookup : public ::testing::TestWithParam<LookupCase> {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    PutFile(dir->Join("make.py"), kMakePackage);
    RunCommand("python3 " + ShellQuoted(dir->Join("make.py")) + " " + ShellQuoted(dir->Join("names.zip")));
  }
  static void TearDownTestSuite() { dir.reset(); }

  // Static because SetUpTestSuite and TearDownTestSuite are static; it lives from the suite's
  // setup to its teardown.
  static std::unique_ptr<TempDir> dir;
  StepPlatform platform;
};

std::unique_ptr<TempDir> EntryLookup::dir;

TEST_P(EntryLookup, FindsTheExactEntryOrNone) {
  const LookupCase& c = GetParam();
  const std::string target = dir->Join("out.dat");
  // The target path is shared by all cases, so a file left by an earlier case could otherwise pass
  // the content check.
  std::filesystem::remove(target);
  // Each case gets a fresh LogFile; only the result, the target's content and the wait count are
  // checked.
  LogFile logFile(dir->Join("update.log"));
  const int result = ExtractFromPackage(platform, logFile.log(), FromUtf8(dir->Join("names.zip")), c.requested,
                                        FromUtf8(target));
  if (c.found) {
    EXPECT_EQ(result, ExtractOk);
    EXPECT_EQ(ReadFileBytes(target), "data of " + std::string(c.found));
  } else {
    EXPECT_EQ(result, ExtractEntryUnreadable);
    // A name that matches nothing is retried up to the limit: 14 waits, then
    // ExtractEntryUnreadable.
    EXPECT_EQ(platform.waits.size(), 14u);
  }
}

// Backslashes count as '/' and "." segments are dropped. ".." removes the previous segment and is
// dropped at the root. One leading '/' is ignored but "//" is not. An inner empty segment must
// match exactly. Stored names lose a leading "./" or "/". Letter case, a trailing blank and "..."
// all count. A folder needs its trailing separator. A wide é matches its UTF-8 stored bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryLookup,
    ::testing::Values(LookupCase{"Plain", L"a.txt", "a.txt"},
                      LookupCase{"Backslashes", L"d\\f\\g.txt", "d/f/g.txt"},
                      LookupCase{"DotSegments", L".\\d/./e.txt", "d/e.txt"},
                      LookupCase{"DotDotSegment", L"d\\f\\..\\e.txt", "d/e.txt"},
                      LookupCase{"DotDotSegmentsAboveTheRoot", L"z/../../a.txt", "a.txt"},
                      LookupCase{"OneLeadingSlash", L"/a.txt", "a.txt"},
                      LookupCase{"TwoLeadingSlashes", L"//a.txt", nullptr},
                      LookupCase{"EmptySegmentCounts", L"d//e.txt", nullptr},
                      LookupCase{"StoredEmptySegment", L"x//y.txt", "x//y.txt"},
                      LookupCase{"StoredDotSlashDoesNotCount", L"dot.txt", "./dot.txt"},
                      LookupCase{"StoredSlashDoesNotCount", L"abs.txt", "/abs.txt"},
                      LookupCase{"NonAsciiName", L"caf\u00e9.txt", "caf\xC3\xA9.txt"},
                      LookupCase{"LetterCase", L"A.txt", nullptr},
                      LookupCase{"TrailingBlank", L"a.txt ", nullptr},
                      LookupCase{"ThreeDotsAreAName", L"d/.../e.txt", nullptr},
                      LookupCase{"FolderEntry", L"d\\", "d/"},
                      LookupCase{"FolderWithoutSlash", L"d", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal::testing
