// The body sink sees exactly the bytes written to the file, in order, however
// the head and body are cut into blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string_view>
#include <vector>

#include "net/HttpDownloader.h"
#include "tests/net/ScriptedServer.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using testing::Pause;
using testing::ScriptedServer;
using testing::Send;

class Collector : public BodySink {
 public:
  void OnBody(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// A download of /p from the server into dir/f, the sink watching.
HttpDownloader DownloaderWithSink(ScriptedServer& server, testing::TempDir& dir, BodySink& sink) {
  HttpDownloader downloader;
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(server.port());
  downloader.SetPath("/p");
  downloader.SetLocalFile(dir.Join("f"));
  downloader.SetTimeLimit(10s);
  downloader.SetBodySink(&sink);
  return downloader;
}

TEST(HttpDownloaderBodySinkTest, SeesTheBodyAsWrittenAndNoHeadByte) {
  std::string body(100000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 % 251);
  ScriptedServer server({Send("HTTP/1.0 200 OK\r\nX: y\r"), Pause(50ms), Send("\n\r\n" + body.substr(0, 10)), Pause(50ms),
                         Send(body.substr(10))});
  testing::TempDir dir;
  Collector sink;
  HttpDownloader downloader = DownloaderWithSink(server, dir, sink);

  ASSERT_EQ(downloader.Download(), DownloadOk);

  EXPECT_EQ(sink.bytes, body);
  EXPECT_EQ(testing::ReadFileBytes(dir.Join("f")), body);
}

// Reads each block as late as a sink may: when the block given
// kBodyBuffers - 1 calls later arrives, or when the download drains.
class LateReader : public BodySink {
 public:
  void OnBody(const char* data, std::size_t size) override {
    pending_.emplace_back(data, size);
    ++blocks;
    if (pending_.size() == kBodyBuffers) ReadOldest();
  }
  void Drain() override {
    while (!pending_.empty()) ReadOldest();
  }
  std::string bytes;
  std::size_t blocks = 0;

 private:
  void ReadOldest() {
    bytes += pending_.front();
    pending_.pop_front();
  }
  std::deque<std::string_view> pending_;
};

TEST(HttpDownloaderBodySinkTest, EachBlockStaysUnchangedUntilItsBufferComesRoundAgain) {
  std::vector<testing::ServerStep> steps{Send("HTTP/1.0 200 OK\r\n\r\n")};
  std::string body;
  for (char piece = 'a'; piece < 'a' + 12; ++piece) {
    steps.push_back(Pause(30ms));
    steps.push_back(Send(std::string(1000, piece)));
    body += std::string(1000, piece);
  }
  ScriptedServer server(steps);
  testing::TempDir dir;
  LateReader sink;
  HttpDownloader downloader = DownloaderWithSink(server, dir, sink);

  ASSERT_EQ(downloader.Download(), DownloadOk);

  EXPECT_GT(sink.blocks, 2 * kBodyBuffers);  // every buffer was used again
  EXPECT_EQ(sink.bytes, body);
}

TEST(HttpDownloaderBodySinkTest, RejectedAnswerGivesTheSinkNothing) {
  ScriptedServer server({Send("HTTP/1.0 404 Not Found\r\n\r\nnot found")});
  testing::TempDir dir;
  Collector sink;
  HttpDownloader downloader = DownloaderWithSink(server, dir, sink);

  EXPECT_EQ(downloader.Download(), DownloadHttpError);
  EXPECT_EQ(sink.bytes, "");
}

}  // namespace
}  // namespace tombal
