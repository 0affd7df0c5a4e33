#pragma once
#include <cstddef>
#include <string_view>

namespace tombal {

// Follows the head of an HTTP answer while it arrives in blocks of any size.
// Only two things are looked at: the one character after the first space,
// which must be '2', and the end of the head at the first LF CR LF.
class HttpHeadScanner {
 public:
  enum class State { InHead, StatusRejected, HeadEnded };

  // Examines the block until the head ends or the status is rejected and
  // returns how many of its bytes were examined; the rest of the block is body.
  std::size_t Scan(std::string_view block);
  State state() const { return state_; }

 private:
  enum class Status { AwaitingSpace, AwaitingDigit, Accepted };

  void Examine(char byte);

  State state_ = State::InHead;
  Status status_ = Status::AwaitingSpace;
  std::size_t endMatched_ = 0;  // how many bytes of LF CR LF the latest bytes match
};

}  // namespace tombal
