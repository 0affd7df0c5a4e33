// The download client over Winsock (under Wine here) against a loopback
// server of the test's own and against real nginx running on Linux.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/HttpDownloader.h"
#include "platform/TcpConnection.h"
#include "platform/TextConversion.h"
#include "tests/net/ProgressRecorder.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/windows/WindowsTestSupport.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::ReadBytes;
using testing::WideTempDir;
using testing::WriteBytes;

// The one path every download test asks for and every server serves.
const std::string kPath = "/autoupdate/version_list.vmq";

// Byte i is (7i + i/251) mod 256. The i/251 term keeps the pattern from repeating every 256 bytes,
// so a block dropped, doubled or moved by 256 still changes the content. For example, byte 251 is
// (1757 + 1) mod 256 = 222.
std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Each test gets its own wide temporary folder, downloader and progress recorder; PointAt must run
// before Download.
class WindowsDownloadTest : public ::testing::Test {
 protected:
  void PointAt(const std::string& host, std::uint16_t port) {
    downloader.SetHost(host);
    downloader.SetPort(port);
    downloader.SetPath(kPath);
    downloader.SetLocalFile(localFile);
    downloader.SetProgressCallback(&progress);
    // A generous limit, so only the silent-server test, which lowers it, ever reaches it.
    downloader.SetTimeLimit(10s);
  }

  WideTempDir dir;
  // The name starts with a Cyrillic letter, so each download also checks that a name outside
  // Latin-1 reaches the disk.
  const std::wstring localFile = dir.Prefix() + L"\u0414version_list.vmq";
  HttpDownloader downloader;
  testing::ProgressRecorder progress;
};

// 300000 bytes take many receive blocks, so the progress counts must add up to the whole body.
TEST_F(WindowsDownloadTest, BodyIsWrittenByteForByteWithItsProgress) {
  LoopbackHttpServer server;
  const std::string body = PatternBytes(300000);
  server.Serve(kPath, body);
  PointAt("127.0.0.1", server.port());
  EXPECT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(ReadBytes(localFile), body);
  // Without a proxy, the request line still carries the absolute address, and no Host or other
  // header follows it.
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET http://127.0.0.1" + kPath + " HTTP/1.0\r\n\r\n"});
  ASSERT_FALSE(progress.counts.empty());
  EXPECT_EQ(progress.counts.back(), 300000);
}

// Here the local file is expected to exist and be empty; after the connect and lookup failures
// below it is expected not to exist at all.
TEST_F(WindowsDownloadTest, StatusOutside2xxLeavesAnEmptyFile) {
  LoopbackHttpServer server;
  server.Serve(kPath, "gone", 404);
  PointAt("127.0.0.1", server.port());
  EXPECT_EQ(downloader.Download(), DownloadHttpError);
  EXPECT_TRUE(std::filesystem::exists(localFile));
  EXPECT_EQ(ReadBytes(localFile), "");
}

TEST_F(WindowsDownloadTest, ProxyIsAskedForTheServersAbsoluteAddress) {
  LoopbackHttpServer proxy;
  proxy.Serve(kPath, "list");
  // The .example name is never resolved. The connection goes to the proxy at this port, and the
  // name appears only in the request line and the Host header.
  PointAt("updates.tombal.example", proxy.port());
  downloader.SetProxy("127.0.0.1");
  EXPECT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(ReadBytes(localFile), "list");
  EXPECT_EQ(proxy.Requests(), std::vector<std::string>{"GET http://updates.tombal.example" + kPath +
                                                       " HTTP/1.0\r\nHost: updates.tombal.example\r\n\r\n"});
}

// A port that is bound but not listening refuses the connection.
TEST_F(WindowsDownloadTest, RefusedConnectionIsAConnectFailure) {
  std::uint16_t port = 0;
  // A backlog of -1 leaves the socket bound without listening; BoundLoopbackSocket writes the port
  // it got into port.
  testing::SocketHandle holder = testing::BoundLoopbackSocket(port, -1);
  PointAt("127.0.0.1", port);
  EXPECT_EQ(downloader.Download(), DownloadConnectFailed);
  // Closed only after the download, so the port stays bound throughout.
  testing::CloseSocket(holder);
  EXPECT_FALSE(std::filesystem::exists(localFile));
}

TEST_F(WindowsDownloadTest, NameThatDoesNotResolveIsHostNotFound) {
  // The .invalid top-level name is reserved and never resolves.
  PointAt("no-such-host.invalid", 80);
  EXPECT_EQ(downloader.Download(), DownloadHostNotFound);
  EXPECT_FALSE(std::filesystem::exists(localFile));
}

TEST_F(WindowsDownloadTest, LocalFileInAMissingFolderIsNotWritable) {
  LoopbackHttpServer server;
  server.Serve(kPath, "list");
  PointAt("127.0.0.1", server.port());
  downloader.SetLocalFile(dir.Prefix() + L"missing\\version_list.vmq");
  EXPECT_EQ(downloader.Download(), DownloadFileNotWritable);
  // The request went out before the file was tried; the server may take a moment to note it.
  for (int poll = 0; poll < 100 && server.Requests().empty(); ++poll) std::this_thread::sleep_for(20ms);
  // RequestedPaths keeps only the path of each request; exactly one, for kPath, is expected.
  EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{kPath});
}

// The connection is queued by the listener but never answered: the receive
// gives up at the time limit.
TEST_F(WindowsDownloadTest, SilentServerEndsAtTheTimeLimit) {
  std::uint16_t port = 0;
  // A backlog of 4 lets the system accept the connection, but nothing ever reads from it or writes
  // to it.
  testing::SocketHandle listener = testing::BoundLoopbackSocket(port, 4);
  PointAt("127.0.0.1", port);
  downloader.SetTimeLimit(300ms);
  EXPECT_EQ(downloader.Download(), DownloadReceiveFailed);
  testing::CloseSocket(listener);
}

TEST(WindowsTcpTest, ReceiveWithALimitWaitsNoLongerThanIt) {
  std::uint16_t port = 0;
  testing::SocketHandle listener = testing::BoundLoopbackSocket(port, 4);
  TcpConnection connection(10s);
  ASSERT_EQ(connection.Open("127.0.0.1", port), TcpConnection::OpenResult::Connected);
  char buffer[16];
  const auto start = std::chrono::steady_clock::now();
  // -1 means nothing arrived within this call's own 200 ms.
  EXPECT_EQ(connection.Receive(buffer, sizeof buffer, 200ms), -1);
  // 5 s is far below the connection's 10 s, so passing shows the per-call limit was used.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  testing::CloseSocket(listener);
}

TEST(WindowsTcpTest, ReceiveWithALimitTakesWhatArrives) {
  LoopbackHttpServer server;
  server.Serve("/x", "body");
  TcpConnection connection(10s);
  ASSERT_EQ(connection.Open("127.0.0.1", server.port()), TcpConnection::OpenResult::Connected);
  ASSERT_TRUE(connection.Send("GET /x HTTP/1.0\r\n\r\n"));
  std::string answer;
  char buffer[64];
  // Reads until Receive gives 0 at the end of the stream or -1 on failure or timeout.
  for (std::ptrdiff_t got; (got = connection.Receive(buffer, sizeof buffer, 5s)) > 0;) answer.append(buffer, got);
  EXPECT_EQ(answer, "HTTP/1.0 200 X\r\nServer: loopback\r\n\r\nbody");
}

// nginx is started on Linux by the test fixture (nginx_fixture.sh), which
// names its folder in TOMBAL_NGINX_DIR; files put below its root are served.
class WindowsNginxTest : public WindowsDownloadTest {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("TOMBAL_NGINX_DIR");
    // ASSERT in SetUp ends the test before the nginx folder is used.
    ASSERT_TRUE(folder && *folder) << "run through ctest: nginx comes from the fixture";
    // Converts the Linux folder named by the fixture into a path this Windows program can open.
    nginx = testing::WinePathOf(folder);
    // The fixture writes nginx's port as decimal text into a file named port.
    port = static_cast<std::uint16_t>(std::stoi(ReadBytes(nginx + L"\\port")));
    // The folder below the web root that kPath points into; tests put the served files here.
    std::filesystem::create_directories(nginx + L"\\root\\autoupdate");
  }

  std::wstring nginx;
  std::uint16_t port = 0;
};

TEST_F(WindowsNginxTest, FileServedByNginxArrivesWhole) {
  // 1 MiB, large enough to arrive over many receive blocks.
  const std::string body = PatternBytes(1 << 20);
  WriteBytes(nginx + L"\\root\\autoupdate\\version_list.vmq", body);
  PointAt("127.0.0.1", port);
  EXPECT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(ReadBytes(localFile), body);
  EXPECT_EQ(progress.counts.back(), 1 << 20);
}

TEST_F(WindowsNginxTest, MissingFileIsAnHttpError) {
  PointAt("127.0.0.1", port);
  // Nothing is written under this path, so nginx answers with a non-2xx status.
  downloader.SetPath("/autoupdate/updates/missing.zip");
  EXPECT_EQ(downloader.Download(), DownloadHttpError);
  EXPECT_EQ(ReadBytes(localFile), "");
}

}  // namespace
}  // namespace tombal
