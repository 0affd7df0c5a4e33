/*
 * Checks that SplitCommandLine breaks one parameter string into arguments by Windows rules. Blanks
 * and tabs separate arguments, and quotes group text, even in the middle of a word. Backslashes
 * only matter right before a quote. Each table row becomes one instantiated test, named by its
 * first field.
 */
#include <gtest/gtest.h>

#include "platform/linux/CommandLine.h"

namespace tombal {
namespace {

struct SplitCase {
  const char* name;
  std::wstring parameters;
  std::vector<std::wstring> arguments;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// In TwoBackslashesBeforeQuote the pair of backslashes yields one and the quote still opens
// quoting, so a\\"b c" gives a\b c. With three backslashes the odd one escapes the quote, so
// a\\\"b gives a\"b. Inside quotes a doubled quote yields one literal quote and quoting goes on.
const SplitCase kSplitCases[] = {
    {"Empty", L"", {}},
    {"OnlyBlanksAndTabs", L"  \t ", {}},
    {"BlanksSeparate", L"a b", {L"a", L"b"}},
    {"RunsOfBlanksAndTabs", L" \ta \t\t b  ", {L"a", L"b"}},
    {"QuotesGroup", L"\"a b\" c", {L"a b", L"c"}},
    {"QuotesInsideAWord", L"a\"b c\"d", {L"ab cd"}},
    {"TabInsideQuotes", L"\"a\tb\"", {L"a\tb"}},
    {"EmptyQuotesAreAnArgument", L"a \"\" b", {L"a", L"", L"b"}},
    {"DoubledQuoteInsideQuotes", L"\"a\"\"b\" c", {L"a\"b", L"c"}},
    {"DoubledQuoteKeepsQuoting", L"\"a \"\" b\"", {L"a \" b"}},
    {"UnclosedQuoteRunsToTheEnd", L"\"a b", {L"a b"}},
    {"BackslashesWithoutQuoteStay", L"c:\\dir\\\\file", {L"c:\\dir\\\\file"}},
    {"OneBackslashEscapesQuote", L"a\\\"b", {L"a\"b"}},
    {"TwoBackslashesBeforeQuote", L"a\\\\\"b c\"", {L"a\\b c"}},
    {"ThreeBackslashesBeforeQuote", L"a\\\\\\\"b", {L"a\\\"b"}},
    {"TrailingBackslash", L"a\\", {L"a\\"}},
    {"QuotedFolderWithTrailingBackslash", L"\"C:\\Program Files\\\\\" next", {L"C:\\Program Files\\", L"next"}},
    {"EscapedQuoteInsideQuotes", L"\"say \\\"hi\\\"\"", {L"say \"hi\""}},
    {"WideCharacters", L"Büro Ω", {L"Büro", L"Ω"}},
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsWindowsRules) {
  // The comparison covers the number, order and exact text of the arguments, so an empty quoted
  // argument must appear as an empty string.
  EXPECT_EQ(SplitCommandLine(GetParam().parameters), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Parameters, SplitCommandLineTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal
