// The download client against a loopback server that scripts every byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <future>
#include <limits>
#include <thread>
#include <string>
#include <vector>

#include "net/HttpDownloader.h"
#include "tests/net/ProgressRecorder.h"
#include "tests/net/ScriptedServer.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using testing::Close;
using testing::Pause;
using testing::Reset;
using testing::ScriptedServer;
using testing::Send;
using testing::ServerStep;
using testing::WaitForPeerClose;

constexpr std::chrono::milliseconds kGap = 50ms;  // lets the client take each piece as a block of its own
// Largest step between two progress counts: body bytes are taken at most this many at a time.
constexpr std::size_t kBlockSize = 32768;
const std::string kPath = "/autoupdate/version_list.vmq";
// The direct request carries the host in an absolute target and no Host line; only requests
// through a proxy add one.
const std::string kDirectRequest = "GET http://127.0.0.1/autoupdate/version_list.vmq HTTP/1.0\r\n\r\n";
const std::string kHead = "HTTP/1.0 200 OK\r\nServer: scripted\r\n\r\n";

// Mixes i/251 into i*7, so every byte value appears and the cycle shifts every 251 bytes.
std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Fresh temporary folder and downloader per test; PointAt aims at the given server with a 10 s
// limit, and tests override single settings afterwards.
class ScriptedDownload : public ::testing::Test {
 protected:
  void PointAt(const ScriptedServer& server) {
    downloader.SetHost("127.0.0.1");
    downloader.SetPort(server.port());
    downloader.SetPath(kPath);
    downloader.SetLocalFile(localFile);
    downloader.SetTimeLimit(10s);
  }

  testing::TempDir dir;
  std::string localFile = dir.Join("download.bin");
  HttpDownloader downloader;
};

// readRequestFirst is false only where the server closes before any request is read, and then the
// request is not compared; timeLimit shortens the wait for the stall cases.
struct AnswerCase {
  const char* name;
  std::vector<ServerStep> script;
  int result;
  std::string file;
  bool readRequestFirst = true;
  std::chrono::milliseconds timeLimit = 10s;
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class ServerAnswers : public ScriptedDownload, public ::testing::WithParamInterface<AnswerCase> {};

// The local file exists in every case: it is created once the request is out.
TEST_P(ServerAnswers, ResultAndFile) {
  const AnswerCase& c = GetParam();
  ScriptedServer server(c.script, c.readRequestFirst);
  PointAt(server);
  downloader.SetTimeLimit(c.timeLimit);

  EXPECT_EQ(downloader.Download(), c.result);
  ASSERT_TRUE(testing::IsRegularFile(localFile));
  EXPECT_EQ(testing::ReadFileBytes(localFile), c.file);
  // Only a server that read the request first can report it.
  if (c.readRequestFirst) {
    EXPECT_EQ(server.Request(), kDirectRequest);
  }
}

// Holds a blank line and a whole 404 head, so a client that looked for the head's end or a status
// inside the body would cut or reject it; sent once with the head and once alone, it is checked in
// both places.
const std::string kTrickyBody = "a\n\r\nHTTP/1.0 404 Not Found\r\n\r\n 5 b";

// The blank line ending the head, the status digits and the space before them may each fall in a
// later block than the text before them. 200 and 204 succeed, 204 with an empty file; 302 and 404
// leave the file empty and fail, as does a head without a status, while HTTP/0.9 is accepted. A
// close or reset keeps the body bytes already received, a close after a complete head succeeds
// with an empty body, and each stall ends at the 300 ms limit.
INSTANTIATE_TEST_SUITE_P(
    Scripted, ServerAnswers,
    ::testing::Values(
        AnswerCase{"BlankLineSplitOverThreeBlocks",
                   {Send("HTTP/1.0 200 OK\r\nServer: x\r\n"), Pause(kGap), Send("\r"), Pause(kGap), Send("\nfirst "),
                    Pause(kGap), Send("second")},
                   DownloadOk,
                   "first second"},
        AnswerCase{"LfThenCrLfInNextBlock",
                   {Send("HTTP/1.0 200 OK\r\n"), Pause(kGap), Send("\r\nbody")},
                   DownloadOk,
                   "body"},
        AnswerCase{"StatusSpaceAndDigitInBlocksOfTheirOwn",
                   {Send("HTTP/1.0"), Pause(kGap), Send(" "), Pause(kGap), Send("2"), Pause(kGap),
                    Send("00 OK\r\n\r\nx")},
                   DownloadOk,
                   "x"},
        AnswerCase{"RejectedDigitInABlockOfItsOwn",
                   {Send("HTTP/1.0 "), Pause(kGap), Send("4"), Pause(kGap), Send("04 Not Found\r\n\r\nnot here")},
                   DownloadHttpError,
                   ""},
        AnswerCase{"BodyWithHeadLikeBytes",
                   {Send(kHead + kTrickyBody), Pause(kGap), Send(kTrickyBody)},
                   DownloadOk,
                   kTrickyBody + kTrickyBody},
        AnswerCase{"EveryByteValue", {Send(kHead), Pause(kGap), Send(PatternBytes(70000))}, DownloadOk,
                   PatternBytes(70000)},
        AnswerCase{"Status204", {Send("HTTP/1.1 204 No Content\r\n\r\n")}, DownloadOk, ""},
        AnswerCase{"Status302", {Send("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1/x\r\n\r\nmoved")},
                   DownloadHttpError, ""},
        AnswerCase{"Status404", {Send("HTTP/1.0 404 Not Found\r\n\r\nnot here")}, DownloadHttpError, ""},
        AnswerCase{"Http09Status200", {Send("HTTP/0.9 200 OK\r\n\r\nold")}, DownloadOk, "old"},
        AnswerCase{"HeadWithoutStatus", {Send("HTTP/1.0\r\n\r\nx y")}, DownloadHttpError, ""},
        AnswerCase{"EmptyBody", {Send(kHead), Close()}, DownloadOk, ""},
        AnswerCase{"CloseRightAfterAccept", {Close()}, DownloadReceiveFailed, "", false},
        AnswerCase{"CloseInTheMiddleOfTheHead", {Send("HTTP/1.0 200 OK\r\nSer"), Pause(kGap), Close()},
                   DownloadReceiveFailed, ""},
        AnswerCase{"ResetInTheMiddleOfTheBody",
                   {Send(kHead), Pause(kGap), Send("part one"), Pause(kGap), Send(" and two"), Pause(kGap), Reset()},
                   DownloadReceiveFailed,
                   "part one and two"},
        AnswerCase{"StallInTheBody", {Send(kHead + "partial"), WaitForPeerClose()}, DownloadReceiveFailed, "partial",
                   true, 300ms},
        AnswerCase{"StallInTheHead", {Send("HTTP/1.0 200"), WaitForPeerClose()}, DownloadReceiveFailed, "", true,
                   300ms}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// minimumCalls 0 also requires that no report is made at all.
struct ProgressCase {
  const char* name;
  std::vector<ServerStep> script;
  std::int32_t bodySize;
  std::size_t minimumCalls;
};
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

class ProgressReports : public ScriptedDownload, public ::testing::WithParamInterface<ProgressCase> {};

// Blocks after the head's block report the body bytes so far, which grow by
// at most one buffer each time and end at the body's size.
TEST_P(ProgressReports, CountsGrowToTheBodySize) {
  const ProgressCase& c = GetParam();
  ScriptedServer server(c.script);
  PointAt(server);
  testing::ProgressRecorder progress;
  downloader.SetProgressCallback(&progress);

  ASSERT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(testing::ReadFileBytes(localFile).size(), static_cast<std::size_t>(c.bodySize));
  EXPECT_GE(progress.counts.size(), c.minimumCalls);
  if (c.minimumCalls == 0) {
    EXPECT_TRUE(progress.counts.empty());
    return;
  }
  ASSERT_FALSE(progress.counts.empty());
  EXPECT_EQ(progress.counts.back(), c.bodySize);
  // Each report must exceed the one before by at least one byte and at most one block.
  for (std::size_t i = 1; i < progress.counts.size(); ++i) {
    EXPECT_GT(progress.counts[i], progress.counts[i - 1]) << "call " << i;
    EXPECT_LE(progress.counts[i] - progress.counts[i - 1], static_cast<std::int32_t>(kBlockSize)) << "call " << i;
  }
}

// 40003 is the 3 bytes of abc plus 40000; whole body is 10 bytes that all come with the head, so
// no later block reports them.
INSTANTIATE_TEST_SUITE_P(
    Scripted, ProgressReports,
    ::testing::Values(
        // However the pieces merge, more than two buffers of body follow the head's block.
        ProgressCase{"HeadAloneThenLargeBody", {Send(kHead), Pause(kGap), Send(PatternBytes(100000))}, 100000, 3},
        // The body bytes that came with the head are counted by the first call.
        ProgressCase{"SomeBodyWithTheHead", {Send(kHead + "abc"), Pause(kGap), Send(PatternBytes(40000))}, 40003, 1},
        ProgressCase{"HeadAndBodyInOneBlock", {Send(kHead + "whole body")}, 10, 0}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptedDownload, WithoutCallbackTheBodyIsWrittenAlike) {
  ScriptedServer server({Send(kHead), Pause(kGap), Send(PatternBytes(100000))});
  PointAt(server);

  // Progress reporting is optional; the body reaches the file the same way.
  EXPECT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(testing::ReadFileBytes(localFile), PatternBytes(100000));
}

// The count handed on has 32 bits; a body beyond that must not turn it
// negative or make it shrink.
TEST_F(ScriptedDownload, CountStopsAtTheLargest32BitValue) {
  constexpr std::size_t kMiB = 1 << 20;
  ScriptedServer server({Send(kHead), Pause(kGap), Send(PatternBytes(kMiB), 2049)});
  PointAt(server);
  // /dev/null takes the large body without using disk space.
  downloader.SetLocalFile("/dev/null");
  testing::ProgressRecorder progress;
  downloader.SetProgressCallback(&progress);

  ASSERT_EQ(downloader.Download(), DownloadOk);
  ASSERT_FALSE(progress.counts.empty());
  // The count ends clamped at 2147483647, and a first count above zero with sorted order shows it
  // never went negative or down.
  EXPECT_EQ(progress.counts.back(), std::numeric_limits<std::int32_t>::max());
  EXPECT_GT(progress.counts.front(), 0);
  EXPECT_TRUE(std::is_sorted(progress.counts.begin(), progress.counts.end()));
}

struct RequestCase {
  const char* name;
  std::string host;
  std::string proxy;
  // ORed into the server's port to check that bits above the low 16 are dropped.
  std::int32_t portHighBits;
  std::string path;
  std::string request;
};
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class RequestBytes : public ScriptedDownload, public ::testing::WithParamInterface<RequestCase> {};

// The server stands in for the host or for the proxy; only the port's low 16 bits count.
TEST_P(RequestBytes, ExactlyAsSent) {
  const RequestCase& c = GetParam();
  ScriptedServer server({Send(kHead)});
  PointAt(server);
  downloader.SetHost(c.host);
  downloader.SetProxy(c.proxy);
  // For a server on port 40000, DirectHighPortBits gives 40000 | 0x20000 = 171072, whose low 16
  // bits are 40000 again; 0xFFFF0000 makes the value negative.
  downloader.SetPort(static_cast<std::int32_t>(server.port()) | c.portHighBits);
  downloader.SetPath(c.path);

  EXPECT_EQ(downloader.Download(), DownloadOk);
  EXPECT_EQ(server.Request(), c.request);
}

// The request names the host as given, localhost included, never the proxy; only proxied requests
// add a Host line.
INSTANTIATE_TEST_SUITE_P(
    Scripted, RequestBytes,
    ::testing::Values(
        RequestCase{"Direct", "127.0.0.1", "", 0, "/autoupdate/version_list.vmq", kDirectRequest},
        RequestCase{"DirectHighPortBits", "localhost", "", 0x20000, "/autoupdate/updates/Update_2_1.zip",
                    "GET http://localhost/autoupdate/updates/Update_2_1.zip HTTP/1.0\r\n\r\n"},
        RequestCase{"ThroughProxy", "updates.tombal.example", "127.0.0.1", 0, "/autoupdate/version_list.vmq",
                    "GET http://updates.tombal.example/autoupdate/version_list.vmq HTTP/1.0\r\n"
                    "Host: updates.tombal.example\r\n\r\n"},
        RequestCase{"ThroughProxyNegativePort", "updates.tombal.example", "localhost",
                    static_cast<std::int32_t>(0xFFFF0000u), "/autoupdate/updates/Update_2_1.zip",
                    "GET http://updates.tombal.example/autoupdate/updates/Update_2_1.zip HTTP/1.0\r\n"
                    "Host: updates.tombal.example\r\n\r\n"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptedDownload, LocalFileInMissingFolderFailsAfterTheRequest) {
  ScriptedServer server({Send(kHead + "body")});
  PointAt(server);
  // Reassigned and set again, because PointAt already gave the downloader the old path.
  localFile = dir.Join("missing/download.bin");
  downloader.SetLocalFile(localFile);

  EXPECT_EQ(downloader.Download(), DownloadFileNotWritable);
  // The request was sent before the file open failed, and the missing folder is not created.
  EXPECT_EQ(server.Request(), kDirectRequest);
  EXPECT_FALSE(testing::IsFolder(dir.Join("missing")));
}

// A body that does not reach the disk is not a finished download, whether
// the failure shows while writing or only when the file is closed.
TEST_F(ScriptedDownload, FullDiskIsNoSuccess) {
  // The same downloader runs twice, re-aimed at a new server each round.
  for (std::size_t bodySize : {std::size_t{10}, std::size_t{100000}}) {
    ScriptedServer server({Send(kHead), Pause(kGap), Send(PatternBytes(bodySize))});
    PointAt(server);
    // /dev/full opens for writing, but writes to it fail for lack of space.
    downloader.SetLocalFile("/dev/full");

    EXPECT_EQ(downloader.Download(), DownloadFileNotWritable) << bodySize << " bytes";
  }
}

// A port that is bound but not listening refuses at once.
TEST_F(ScriptedDownload, RefusedConnection) {
  // Bound but never listened on: the kernel picks a free port, which getsockname reads back, and
  // connects to it are refused.
  int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(ntohs(address.sin_port));
  downloader.SetPath(kPath);
  downloader.SetLocalFile(localFile);

  EXPECT_EQ(downloader.Download(), DownloadConnectFailed);
  // A failed connect sends no request, so no local file is made.
  EXPECT_FALSE(testing::IsRegularFile(localFile));
  close(bound);
}

// With its accept queue full, a listener leaves new connections unanswered.
// After a while the queue is emptied, so a connect without a limit of its own
// would get through at a later attempt and the download would end otherwise.
TEST_F(ScriptedDownload, ConnectThatNeverCompletesEndsAtTheTimeLimit) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Backlog 0 with one connection already queued below: the test relies on this filling the queue.
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::promise<void> downloadEnded;
  // Waits up to 3 s for the download to end; if it has not, accepts two connections to empty the
  // queue. The future is moved into the lambda, so the thread owns it.
  std::thread emptier([&listener, ended = downloadEnded.get_future()] {
    if (ended.wait_for(3s) == std::future_status::ready) return;
    for (int i = 0; i < 2; ++i) close(accept(listener, nullptr, nullptr));
  });
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(ntohs(address.sin_port));
  downloader.SetPath(kPath);
  downloader.SetLocalFile(localFile);
  // 300 ms, far below the 3 s after which the queue empties, so failing at this limit shows the
  // connect itself was bounded.
  downloader.SetTimeLimit(300ms);

  EXPECT_EQ(downloader.Download(), DownloadConnectFailed);
  EXPECT_FALSE(testing::IsRegularFile(localFile));
  // Set before join, so the thread returns at once instead of waiting out the 3 s; the sockets are
  // closed only after the thread can no longer accept on them.
  downloadEnded.set_value();
  emptier.join();
  close(queued);
  close(listener);
}

}  // namespace
}  // namespace tombal
