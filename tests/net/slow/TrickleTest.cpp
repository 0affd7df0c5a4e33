// The real minute: a server that sends one byte every 20 seconds, which no
// single receive's time limit catches, is given up after the first minute.
// A program of its own, labelled "slow", so that it starts first and runs
// beside the other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "net/HttpDownloader.h"
#include "tests/net/ScriptedServer.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using testing::Close;
using testing::Pause;
using testing::ScriptedServer;
using testing::Send;

TEST(TrickleTest, OneByteEveryTwentySecondsGivesUpAfterAMinute) {
  ScriptedServer server({Send("HTTP/1.0 200 OK\r\n\r\n"), Pause(20s), Send("x"), Pause(20s), Send("x"), Pause(20s),
                         Send("x"), Pause(10s), Close()});
  testing::TempDir dir;
  HttpDownloader downloader;  // the product's limits: 60 s for a receive, 4096 bytes in every 60 s
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(server.port());
  downloader.SetPath("/autoupdate/updates/u11.zip");
  downloader.SetLocalFile(dir.Join("u11.zip.tmp"));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(downloader.Download(), DownloadReceiveFailed);
  const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);

  std::cout << "gave up after " << elapsed.count() << " s\n";
  ::testing::Test::RecordProperty("seconds", std::to_string(elapsed.count()));
  EXPECT_GE(elapsed, 60s);
  EXPECT_LT(elapsed, 65s);
  EXPECT_GE(testing::ReadFileBytes(dir.Join("u11.zip.tmp")).size(), 2u);
}

}  // namespace
}  // namespace tombal
