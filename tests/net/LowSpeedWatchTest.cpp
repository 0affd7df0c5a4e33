#include "net/LowSpeedWatch.h"

#include <gtest/gtest.h>

namespace tombal {
namespace {

using namespace std::chrono_literals;
using Clock = LowSpeedWatch::Clock;

const Clock::time_point kStart{};

// Window 60 s, at least 4096 bytes. Each receipt: seconds after the start,
// bytes; then the deadline in seconds after the start.
struct Receipt {
  int second;
  std::size_t bytes;
  int deadline;
};

void Expect(std::initializer_list<Receipt> receipts) {
  LowSpeedWatch watch(60s, 4096, kStart);
  for (const Receipt& r : receipts) {
    watch.Received(r.bytes, kStart + std::chrono::seconds(r.second));
    EXPECT_EQ(watch.Deadline(), kStart + std::chrono::seconds(r.deadline)) << "after the receipt at " << r.second;
  }
}

TEST(LowSpeedWatchTest, UntilEnoughBytesTheFirstWindowCounts) {
  LowSpeedWatch watch(60s, 4096, kStart);
  EXPECT_EQ(watch.Deadline(), kStart + 60s);
  Expect({{20, 1, 60}, {40, 1, 60}, {59, 4093, 60}});
}

TEST(LowSpeedWatchTest, DeadlineFollowsTheOldestReceiptStillNeeded) {
  Expect({{10, 4096, 70}, {30, 4096, 90}, {50, 2000, 90}, {55, 2096, 110}, {56, 10000, 116}});
}

// A burst at second 0 and the next at second 119 would fill two windows laid
// end to end; the window from second 1 to 61 holds nothing, so the transfer
// ends at 60.
TEST(LowSpeedWatchTest, BurstsAtTheEdgesOfFixedWindowsAreNotEnough) {
  Expect({{0, 4096, 60}});
}

TEST(LowSpeedWatchTest, NoMinimumNeverEnds) {
  LowSpeedWatch watch(60s, 0, kStart);
  watch.Received(1, kStart + 10s);
  EXPECT_EQ(watch.Deadline(), Clock::time_point::max());
}

}  // namespace
}  // namespace tombal
