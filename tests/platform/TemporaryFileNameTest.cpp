/*
 * Checks that IsTemporaryFileName accepts only the exact prefix at the start of the name followed
 * by exactly six ASCII letters or digits.
 */
#include "platform/TemporaryFileName.h"

#include <gtest/gtest.h>

namespace tombal {
namespace {

TEST(TemporaryFileNameTest, OnlyThePrefixWithSixLettersOrDigitsIsOurs) {
  struct Case {
    const wchar_t* name;
    bool ours;
  };
  // The rejected cases are five or seven characters, a hyphen among the six, a character before
  // the prefix, a shortened prefix, and an unrelated name.
  const Case cases[] = {
      {L".tombal-update-a1B2c3", true},  {L".tombal-update-000000", true},
      {L".tombal-update-a1B2c", false},  {L".tombal-update-a1B2c34", false},
      {L".tombal-update-a1-2c3", false}, {L"x.tombal-update-a1B2c3", false},
      {L".tombal-a1B2c3", false},        {L"update.exe", false},
  };
  for (const auto& testCase : cases) EXPECT_EQ(IsTemporaryFileName(testCase.name), testCase.ours) << testCase.name;
}

}  // namespace
}  // namespace tombal
