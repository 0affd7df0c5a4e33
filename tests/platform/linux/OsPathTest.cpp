/*
 * Checks ToOsPath on a table of wide paths. Every backslash becomes a slash, one for one, slashes
 * stay, and the text is encoded as UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/OsPath.h"

namespace tombal {
namespace {

struct OsPathCase {
  const char* name;
  std::wstring path;
  std::string osPath;
};

void PrintTo(const OsPathCase& c, std::ostream* os) { *os << c.name; }

const OsPathCase kOsPathCases[] = {
    {"BackslashesBecomeSlashes", L"/srv/tombal\\Update\\Update.ini", "/srv/tombal/Update/Update.ini"},
    {"SlashesStay", L"/srv/tombal/", "/srv/tombal/"},
    {"DoubledBackslash", L"a\\\\b", "a//b"},
    {"Latin1NameInUtf8", L"/srv/B\u00FCro\\f\u00FCr.txt", "/srv/B\xC3\xBCro/f\xC3\xBCr.txt"},
    {"BeyondLatin1InUtf8", L"/srv/\u03A9\\\u65E5.txt", "/srv/\xCE\xA9/\xE6\x97\xA5.txt"},
};

class ToOsPathTest : public ::testing::TestWithParam<OsPathCase> {};

TEST_P(ToOsPathTest, MapsSeparatorsAndEncodesUtf8) { EXPECT_EQ(ToOsPath(GetParam().path), GetParam().osPath); }

INSTANTIATE_TEST_SUITE_P(Paths, ToOsPathTest, ::testing::ValuesIn(kOsPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal
