/*
 * Feeds the head's bytes one at a time to a status-digit matcher and an LF CR LF matcher, and
 * stops at the byte that decides.
 */
#include "net/HttpHeadScanner.h"

namespace tombal {

namespace {
constexpr std::string_view kEndOfHead = "\n\r\n";
}

std::size_t HttpHeadScanner::Scan(std::string_view block) {
  std::size_t examined = 0;
  while (state_ == State::InHead && examined < block.size()) Examine(block[examined++]);
  return examined;
}

void HttpHeadScanner::Examine(char byte) {
  // "HTTP/1.0 404" is rejected at the '4'.
  if (status_ == Status::AwaitingDigit) {
    if (byte != '2') {
      state_ = State::StatusRejected;
      return;
    }
    status_ = Status::Accepted;
  } else if (status_ == Status::AwaitingSpace && byte == ' ') {
    status_ = Status::AwaitingDigit;
  }
  if (byte == kEndOfHead[endMatched_]) {
    ++endMatched_;
  } else {
    // A mismatching LF may begin a new end, so matching restarts at one.
    endMatched_ = byte == kEndOfHead[0] ? 1 : 0;
  }
  // A head without a status has nothing to accept.
  if (endMatched_ == kEndOfHead.size()) state_ = status_ == Status::Accepted ? State::HeadEnded : State::StatusRejected;
}

}  // namespace tombal
