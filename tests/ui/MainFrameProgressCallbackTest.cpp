/*
 * Checks how MainFrameProgressCallback turns a byte count into the 0 to 100 value it hands to
 * SetProgress. WindowRecorder keeps each value sent. Each parameterised case sets a total, reports
 * one count and expects exactly one gauge value.
 */
#include "ui/MainFrameProgressCallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/WindowRecorder.h"

namespace tombal {
namespace {

struct ProgressCase {
  std::int32_t total;
  std::int32_t bytesSoFar;
  int gauge;
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, MovesTheGauge) {
  testing::WindowRecorder window;
  MainFrameProgressCallback callback;
  callback.SetFrame(&window);
  callback.SetTotal(GetParam().total);
  callback.OnProgress(GetParam().bytesSoFar);
  EXPECT_EQ(window.progress, std::vector<int>{GetParam().gauge});
}

// Used for sizes at the very top of the 32-bit range, where the percentage must still come out
// right.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Worked cases: with a total of 3, one byte gives 33 and two give 66, because fractions are cut
// down. A count at or past the total gives 100, and a total of 0 or less gives 0 whatever the
// count.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest,
                         ::testing::Values(
                             // Unknown or negative sizes keep the gauge at 0.
                             ProgressCase{0, 0, 0}, ProgressCase{0, 5000, 0}, ProgressCase{-3, 1, 0},
                             ProgressCase{-3, -6, 0},
                             // Truncated toward zero.
                             ProgressCase{3, 0, 0}, ProgressCase{3, 1, 33}, ProgressCase{3, 2, 66},
                             ProgressCase{1000, 999, 99},
                             // Complete, or more than announced.
                             ProgressCase{3, 3, 100}, ProgressCase{3, 4, 100}, ProgressCase{1, kMax, 100},
                             ProgressCase{kMax, kMax, 100},
                             // In single precision 99.99999995 is 100.
                             ProgressCase{kMax, kMax - 1, 100}));

// The total may change between downloads. 100 bytes before any total gives 0, then 50 of 200 gives
// 25 and 200 of 200 gives 100. After the total is set back to 0, 150 gives 0 again: one gauge
// value per OnProgress.
TEST(ProgressCallbackTest, EachBlockMovesTheGaugeOfTheCurrentDownload) {
  testing::WindowRecorder window;
  MainFrameProgressCallback callback;
  callback.SetFrame(&window);
  callback.OnProgress(100);  // created with total 0
  callback.SetTotal(200);
  callback.OnProgress(50);
  callback.OnProgress(200);
  callback.SetTotal(0);
  callback.OnProgress(150);
  EXPECT_EQ(window.progress, (std::vector<int>{0, 25, 100, 0}));
}

}  // namespace
}  // namespace tombal
