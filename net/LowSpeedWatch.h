#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>

namespace tombal {

// Watches a transfer for a server that trickles: the transfer must receive at
// least minimumBytes within every window of the given length (counted from
// its start). Deadline() is the moment at which the latest window would hold
// fewer; it only moves forward as bytes come in.
class LowSpeedWatch {
 public:
  using Clock = std::chrono::steady_clock;

  LowSpeedWatch(std::chrono::milliseconds window, std::size_t minimumBytes, Clock::time_point start);

  void Received(std::size_t bytes, Clock::time_point at);
  Clock::time_point Deadline() const;

 private:
  std::chrono::milliseconds window_;
  std::size_t minimumBytes_;
  Clock::time_point start_;
  // The newest receipts that together still hold minimumBytes; older ones no
  // longer decide the deadline.
  std::deque<std::pair<Clock::time_point, std::size_t>> recent_;
  std::size_t recentBytes_ = 0;
};

}  // namespace tombal
