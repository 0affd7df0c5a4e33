#include "net/LowSpeedWatch.h"

namespace tombal {

LowSpeedWatch::LowSpeedWatch(std::chrono::milliseconds window, std::size_t minimumBytes, Clock::time_point start)
    : window_(window), minimumBytes_(minimumBytes), start_(start) {}

void LowSpeedWatch::Received(std::size_t bytes, Clock::time_point at) {
  if (bytes == 0) return;
  recent_.emplace_back(at, bytes);
  recentBytes_ += bytes;
  while (!recent_.empty() && recentBytes_ - recent_.front().second >= minimumBytes_) {
    recentBytes_ -= recent_.front().second;
    recent_.pop_front();
  }
}

// The window ending at time t holds enough as long as the oldest receipt that
// is still needed lies within it.
LowSpeedWatch::Clock::time_point LowSpeedWatch::Deadline() const {
  if (minimumBytes_ == 0) return Clock::time_point::max();
  if (recentBytes_ < minimumBytes_) return start_ + window_;
  return recent_.front().first + window_;
}

}  // namespace tombal
