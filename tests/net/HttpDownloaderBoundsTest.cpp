// The download client's bounds against a loopback server that scripts every
// byte: a body longer than allowed, a server that trickles, a request that
// would carry control characters.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "net/HttpDownloader.h"
#include "tests/net/ScriptedServer.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Pause;
using testing::ScriptedServer;
using testing::Send;
using testing::ServerStep;
using testing::WaitForPeerClose;

// Pause between pieces so the client usually reads them as separate blocks.
constexpr std::chrono::milliseconds kGap = 50ms;
const std::string kHead = "HTTP/1.0 200 OK\r\nServer: scripted\r\n\r\n";

// Letters a to z in turn, so a shorter result is a prefix of a longer one: Bytes(150) starts with
// Bytes(100), and a file cut at the limit equals Bytes(limit).
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// Each test gets its own temporary folder and downloader; PointAt sets everything a download
// needs, and tests change single settings after it.
class BoundedDownload : public ::testing::Test {
 protected:
  void PointAt(std::uint16_t port) {
    downloader.SetHost("127.0.0.1");
    downloader.SetPort(port);
    downloader.SetPath("/autoupdate/updates/u11.zip");
    downloader.SetLocalFile(localFile);
    downloader.SetTimeLimit(10s);
  }

  testing::TempDir dir;
  std::string localFile = dir.Join("u11.zip.tmp");
  HttpDownloader downloader;
};

// A limit of 0 means no limit, as NoLimit shows; fileSize is how many bytes the local file must
// hold afterwards.
struct SizeCase {
  const char* name;
  std::vector<ServerStep> script;
  std::int64_t limit;
  int result;
  std::size_t fileSize;
};
// Gives gtest the case's name instead of a dump of its script.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class SizeLimit : public BoundedDownload, public ::testing::WithParamInterface<SizeCase> {};

// The file never holds more than the limit, and what it holds is the body's start.
TEST_P(SizeLimit, BodyBeyondTheLimitIsATransmissionError) {
  const SizeCase& c = GetParam();
  ScriptedServer server(c.script);
  PointAt(server.port());
  downloader.SetSizeLimit(c.limit);

  EXPECT_EQ(downloader.Download(), c.result);
  EXPECT_EQ(testing::ReadFileBytes(localFile), Bytes(c.fileSize));
}

// OneByteMore puts the 101st byte in a later block, MoreInTheHeadsBlock puts 150 body bytes in the
// head's own block, and LimitInsideALaterBlock crosses 70000 partway through a block, so the limit
// is checked wherever body bytes arrive; each failing case still keeps exactly the limit on disk.
INSTANTIATE_TEST_SUITE_P(
    Scripted, SizeLimit,
    ::testing::Values(
        SizeCase{"ExactlyTheLimit", {Send(kHead), Pause(kGap), Send(Bytes(100))}, 100, DownloadOk, 100},
        SizeCase{"OneByteMore", {Send(kHead), Pause(kGap), Send(Bytes(100)), Pause(kGap), Send("b")}, 100,
                 DownloadReceiveFailed, 100},
        SizeCase{"MoreInTheHeadsBlock", {Send(kHead + Bytes(150))}, 100, DownloadReceiveFailed, 100},
        SizeCase{"LimitInsideALaterBlock", {Send(kHead), Pause(kGap), Send(Bytes(100000))}, 70000,
                 DownloadReceiveFailed, 70000},
        // A gigabyte that never ends up on disk: the download stops at the limit.
        SizeCase{"EndlessServer", {Send(kHead), Pause(kGap), Send(Bytes(1 << 20), 1024)}, 1000,
                 DownloadReceiveFailed, 1000},
        SizeCase{"NoLimit", {Send(kHead), Pause(kGap), Send(Bytes(100000))}, 0, DownloadOk, 100000}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct PaceCase {
  const char* name;
  std::vector<ServerStep> script;
  int result;
};
void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

// The head, then times pieces of bytes each after gap. Every(100ms, 400, 12) delivers about 2400
// bytes per 600 ms and passes; Every(100ms, 10, 40) delivers about 60 and fails.
std::vector<ServerStep> Every(std::chrono::milliseconds gap, std::size_t bytes, int times) {
  std::vector<ServerStep> script{Send(kHead)};
  for (int i = 0; i < times; ++i) {
    script.push_back(Pause(gap));
    script.push_back(Send(Bytes(bytes)));
  }
  return script;
}

class LowSpeed : public BoundedDownload, public ::testing::WithParamInterface<PaceCase> {};

// At least 1000 bytes in every 600 ms; the server's pieces each stay far
// within the time limit of a single receive (10 s).
TEST_P(LowSpeed, TransferBelowTheRateGivesUp) {
  const PaceCase& c = GetParam();
  ScriptedServer server(c.script);
  PointAt(server.port());
  downloader.SetLowSpeedLimit(600ms, 1000);

  const auto start = Clock::now();
  EXPECT_EQ(downloader.Download(), c.result);
  // Well under the 10 s time limit, so the give-up comes from the rate check.
  EXPECT_LT(Clock::now() - start, 5s);
}

// BurstsTooFarApart sends 5000 bytes at a time, far above the rate, yet leaves 900 ms gaps, longer
// than the 600 ms window, so a window with no bytes ends it; the last two send nothing more after
// a good start or an unfinished head.
INSTANTIATE_TEST_SUITE_P(
    Scripted, LowSpeed,
    ::testing::Values(PaceCase{"Steady", Every(100ms, 400, 12), DownloadOk},
                      // Bursts closer together than the window keep it full.
                      PaceCase{"BurstsWithinTheWindow", Every(400ms, 1000, 4), DownloadOk},
                      PaceCase{"Trickle", Every(100ms, 10, 40), DownloadReceiveFailed},
                      PaceCase{"BurstsTooFarApart", Every(900ms, 5000, 4), DownloadReceiveFailed},
                      PaceCase{"SilentAfterAGoodStart", {Send(kHead + Bytes(5000)), WaitForPeerClose()},
                               DownloadReceiveFailed},
                      PaceCase{"HeadNeverEnds", {Send("HTTP/1.0 200 OK\r\n"), WaitForPeerClose()},
                               DownloadReceiveFailed}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// The give-up comes when the last window runs out, not at a receive's time limit.
TEST_F(BoundedDownload, SilenceEndsAWindowAfterTheLastNeededBytes) {
  ScriptedServer server({Send(kHead), Pause(kGap), Send(Bytes(2000)), WaitForPeerClose()});
  PointAt(server.port());
  downloader.SetLowSpeedLimit(800ms, 1000);

  const auto start = Clock::now();
  EXPECT_EQ(downloader.Download(), DownloadReceiveFailed);
  const auto elapsed = Clock::now() - start;
  // The 800 ms lower bound rules out an early give-up; 3 s is well under the 10 s limit.
  EXPECT_GE(elapsed, 800ms);
  EXPECT_LT(elapsed, 3s);
  // Bytes received before the stall stay in the file.
  EXPECT_EQ(testing::ReadFileBytes(localFile), Bytes(2000));
}

struct ControlCase {
  const char* name;
  std::string host;
  std::string path;
};
void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class ControlCharacters : public BoundedDownload, public ::testing::WithParamInterface<ControlCase> {};

// No connection at all: the listener has nothing to accept.
TEST_P(ControlCharacters, RequestIsNeverSent) {
  std::uint16_t port = 0;
  int listener = testing::BoundLoopbackSocket(port, 4);
  PointAt(port);
  // Set after PointAt so these values replace its host and path.
  downloader.SetHost(GetParam().host);
  downloader.SetPath(GetParam().path);

  EXPECT_EQ(downloader.Download(), DownloadConnectFailed);
  // A waiting connection would make the listener readable; 0 after 200 ms means none came.
  pollfd pending{listener, POLLIN, 0};
  EXPECT_EQ(poll(&pending, 1, 200), 0) << "a connection came in";
  // Nor is a local file made, since it is created only once a request goes out.
  EXPECT_FALSE(testing::IsRegularFile(localFile));
  close(listener);
}

// The NUL case passes an explicit length so the string keeps the NUL and what follows it; tab and
// DEL count as control characters too, and the host is checked like the path.
INSTANTIATE_TEST_SUITE_P(
    Listener, ControlCharacters,
    ::testing::Values(ControlCase{"CrLfInPath", "127.0.0.1", "/autoupdate/updates/u.zip HTTP/1.0\r\nX-Injected: 1"},
                      ControlCase{"LfInPath", "127.0.0.1", "/autoupdate/updates/u\n.zip"},
                      ControlCase{"NulInPath", "127.0.0.1", std::string("/autoupdate/updates/u\0.zip", 25)},
                      ControlCase{"TabInPath", "127.0.0.1", "/autoupdate/updates/u\t.zip"},
                      ControlCase{"DelInPath", "127.0.0.1", "/autoupdate/updates/u\x7F.zip"},
                      ControlCase{"CrLfInHost", "127.0.0.1\r\nX-Injected: 1", "/autoupdate/updates/u.zip"}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal
