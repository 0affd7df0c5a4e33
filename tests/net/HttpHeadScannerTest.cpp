/*
 * Checks HttpHeadScanner against one table of server answers, fed three ways: whole, split into
 * two blocks at every possible cut, and one byte at a time. Each case gives the state the scanner
 * must end in and the byte count Scan must report. Split and byte-wise feeding must give the same
 * totals as a single block, so the scanner has to carry any partial match of the status byte or
 * the closing bytes from one call to the next.
 */
#include "net/HttpHeadScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tombal {
namespace {

using State = HttpHeadScanner::State;

struct HeadCase {
  const char* name;
  std::string answer;
  State state;
  std::size_t headSize;  // bytes up to and including the LF CR LF, or where the status failed
};

const std::vector<HeadCase>& HeadCases() {
  // Worked sizes: "ok" is 17 bytes of status line, 11 of Server line and 2 more, so 30. A rejected
  // status stops after "HTTP/1.0 " and the byte that follows it, so 10. "no space before the end"
  // only fails when the head ends, at 12.
  static const std::vector<HeadCase> cases = {
      {"ok", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody", State::HeadEnded, 30},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", State::HeadEnded, 27},
      {"any version", "HTTP/0.9 200 OK\r\n\r\n", State::HeadEnded, 19},
      {"only one digit looked at", "HTTP/1.0 2xx odd\r\n\r\nz", State::HeadEnded, 20},
      {"redirect", "HTTP/1.0 302 Found\r\nLocation: http://x/\r\n\r\n", State::StatusRejected, 10},
      {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", State::StatusRejected, 10},
      {"two spaces", "HTTP/1.0  200 OK\r\n\r\n", State::StatusRejected, 10},
      {"later spaces ignored", "HTTP/1.0 200 O K 5\r\nA: 4 0 4\r\n\r\n", State::HeadEnded, 32},
      {"body looks like a head", "HTTP/1.0 200 OK\r\n\r\nHTTP/1.0 404 x\n\r\n", State::HeadEnded, 19},
      {"bare LF CR LF ends it", "HTTP/1.0 200\n\r\nrest", State::HeadEnded, 15},
      {"CR LF CR alone does not", "HTTP/1.0 200\r\n\rX\r\n\r\n", State::HeadEnded, 20},
      {"LF LF CR LF", "HTTP/1.0 200\n\n\r\nb", State::HeadEnded, 16},
      {"no space before the end", "HTTP/1.0\r\n\r\nx y", State::StatusRejected, 12},
      {"head not finished", "HTTP/1.0 200 OK\r\nA: b\r\n", State::InHead, 23},
      {"nothing yet", "", State::InHead, 0},
  };
  return cases;
}

// Once the state leaves InHead no further blocks are passed, so the sum is the bytes the scanner
// consumed and never includes body bytes in later blocks.
std::size_t ScanInBlocks(HttpHeadScanner& scanner, const std::vector<std::string>& blocks) {
  std::size_t examined = 0;
  for (const std::string& block : blocks) {
    if (scanner.state() != State::InHead) break;
    std::size_t used = scanner.Scan(block);
    EXPECT_LE(used, block.size());
    examined += used;
  }
  return examined;
}

TEST(HttpHeadScanner, OneBlock) {
  for (const HeadCase& c : HeadCases()) {
    HttpHeadScanner scanner;
    // The return value counts bytes consumed; bytes after the head in the same block are not
    // counted.
    EXPECT_EQ(scanner.Scan(c.answer), c.headSize) << c.name;
    EXPECT_EQ(scanner.state(), c.state) << c.name;
  }
}

// The status character and the three closing bytes may lie in any blocks.
TEST(HttpHeadScanner, EveryTwoBlockSplit) {
  for (const HeadCase& c : HeadCases()) {
    // Cuts at 0 and at size give an empty first or second block, so Scan must also cope with empty
    // input.
    for (std::size_t cut = 0; cut <= c.answer.size(); ++cut) {
      HttpHeadScanner scanner;
      EXPECT_EQ(ScanInBlocks(scanner, {c.answer.substr(0, cut), c.answer.substr(cut)}), c.headSize)
          << c.name << " cut at " << cut;
      EXPECT_EQ(scanner.state(), c.state) << c.name << " cut at " << cut;
    }
  }
}

TEST(HttpHeadScanner, ByteByByte) {
  for (const HeadCase& c : HeadCases()) {
    std::vector<std::string> blocks;
    for (char byte : c.answer) blocks.emplace_back(1, byte);
    HttpHeadScanner scanner;
    EXPECT_EQ(ScanInBlocks(scanner, blocks), c.headSize) << c.name;
    EXPECT_EQ(scanner.state(), c.state) << c.name;
  }
}

}  // namespace
}  // namespace tombal
