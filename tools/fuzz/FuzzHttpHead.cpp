// Feeds arbitrary bytes as an HTTP answer through the head scanner, in blocks
// of varying size, and compares it with a plain reading of the whole answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/HttpHeadScanner.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Outcome {
  tombal::HttpHeadScanner::State state;
  std::size_t bodyStart;  // meaningful once the head ended
};

// The answer read whole: its head ends after the first LF CR LF, and it is
// accepted when the character after the first space (before that end) is '2'.
Outcome ReadWhole(std::string_view answer) {
  using State = tombal::HttpHeadScanner::State;
  const std::size_t end = answer.find("\n\r\n");
  const std::size_t space = answer.find(' ');
  const bool digitSeen = space != std::string_view::npos && space + 1 < answer.size();
  if (digitSeen && answer[space + 1] != '2' && (end == std::string_view::npos || space + 1 < end + 3))
    return {State::StatusRejected, 0};
  if (end == std::string_view::npos) return {State::InHead, 0};
  const bool accepted = digitSeen && space + 1 < end + 3;
  return {accepted ? State::HeadEnded : State::StatusRejected, end + 3};
}

Outcome ScanInBlocks(std::string_view answer, std::size_t blockSize) {
  tombal::HttpHeadScanner scanner;
  std::size_t position = 0;
  while (position < answer.size() && scanner.state() == tombal::HttpHeadScanner::State::InHead) {
    const std::string_view block = answer.substr(position, blockSize);
    const std::size_t examined = scanner.Scan(block);
    Require(examined <= block.size());
    position += examined;
  }
  return {scanner.state(), position};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const Outcome whole = ReadWhole(answer);
  for (std::size_t blockSize : {std::size_t{1}, std::size_t{3}, 1 + size % 11, std::max<std::size_t>(size, 1)}) {
    const Outcome scanned = ScanInBlocks(answer, blockSize);
    Require(scanned.state == whole.state);
    if (whole.state == tombal::HttpHeadScanner::State::HeadEnded) Require(scanned.bodyStart == whole.bodyStart);
  }
  return 0;
}
