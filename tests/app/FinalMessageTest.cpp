/*
 * Checks that FinalMessage picks the closing message key from the run result, with one
 * parameterised test per table row.
 */
#include "app/FinalMessage.h"

#include <gtest/gtest.h>

namespace tombal {
namespace {

struct FinalCase {
  int runResult;
  MessageKey text;
};

class FinalMessageTest : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalMessageTest, ChosenFromTheRunResult) { EXPECT_EQ(FinalMessage(GetParam().runResult), GetParam().text); }

// Only 0 and 4 have messages of their own; 1, 2, 3 and -1 all give the aborted message.
INSTANTIATE_TEST_SUITE_P(Results, FinalMessageTest,
                         ::testing::Values(FinalCase{0, MsgUpdateSuccessful}, FinalCase{4, MsgWindows7Required},
                                           FinalCase{1, MsgUpdateAborted}, FinalCase{2, MsgUpdateAborted},
                                           FinalCase{3, MsgUpdateAborted}, FinalCase{-1, MsgUpdateAborted}));

}  // namespace
}  // namespace tombal
