// The download client against real nginx, directly and through real tinyproxy.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "net/HttpDownloader.h"
#include "tests/net/LoopbackServers.h"
#include "tests/net/ProgressRecorder.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPackageSize = 100000;
const std::string kPackagePath = "/autoupdate/updates/Update_3_0.zip";

// Adds i/977 to i*131 so the 256-byte cycle of i*131 is shifted by one every 977 bytes.
std::string PackageBytes() {
  std::string bytes(kPackageSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

class RealServers : public ::testing::Test {
 protected:
  // GTEST_SKIP here keeps the test body from running when nginx is absent; the nested folders are
  // made one at a time, as mkdir creates only the last part of a path.
  void SetUp() override {
    if (!testing::ProgramInstalled(testing::NginxServer::kProgram)) {
      GTEST_SKIP() << testing::NginxServer::kProgram << " is missing (Debian package nginx-light)";
    }
    nginx = std::make_unique<testing::NginxServer>();
    mkdir((nginx->root() + "/autoupdate").c_str(), 0755);
    mkdir((nginx->root() + "/autoupdate/updates").c_str(), 0755);
    testing::WriteFileBytes(nginx->root() + kPackagePath, PackageBytes());
    downloader.SetLocalFile(localFile);
    downloader.SetProgressCallback(&progress);
    downloader.SetTimeLimit(10s);
  }

  // Checks the file byte for byte and, when progress was reported, that the last count is the
  // whole size.
  void ExpectWholePackage() {
    EXPECT_EQ(testing::ReadFileBytes(localFile), PackageBytes());
    // The whole body may come with the head, and then nothing is reported.
    if (!progress.counts.empty()) {
      EXPECT_EQ(progress.counts.back(), static_cast<std::int32_t>(kPackageSize));
    }
  }

  testing::TempDir dir;
  std::string localFile = dir.Join("Update_3_0.zip");
  std::unique_ptr<testing::NginxServer> nginx;
  testing::ProgressRecorder progress;
  HttpDownloader downloader;
};

TEST_F(RealServers, NginxDirect) {
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(nginx->port());
  downloader.SetPath(kPackagePath);

  // The server's error log is printed on failure.
  ASSERT_EQ(downloader.Download(), DownloadOk) << nginx->ErrorLog();
  ExpectWholePackage();
  // A direct request names the server in an absolute target and sends no Host line, which nginx
  // logs as host="-".
  EXPECT_NE(nginx->AccessLog().find("\"GET http://127.0.0.1" + kPackagePath + " HTTP/1.0\" host=\"-\" 200"),
            std::string::npos)
      << nginx->AccessLog();
}

TEST_F(RealServers, NginxMissingFile) {
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(nginx->port());
  downloader.SetPath("/autoupdate/updates/Update_9_9.zip");

  EXPECT_EQ(downloader.Download(), DownloadHttpError);
  // A 404 leaves the local file created but empty and reports no progress.
  EXPECT_TRUE(testing::IsRegularFile(localFile));
  EXPECT_EQ(testing::ReadFileBytes(localFile), "");
  EXPECT_TRUE(progress.counts.empty());
}

// The server's name resolves nowhere: only the proxy chain knows where to go,
// and nginx sees the name in the target and in the Host line.
TEST_F(RealServers, ThroughTinyproxy) {
  if (!testing::ProgramInstalled(testing::TinyproxyServer::kProgram)) {
    GTEST_SKIP() << testing::TinyproxyServer::kProgram << " is missing (Debian package tinyproxy)";
  }
  testing::TinyproxyServer proxy(nginx->port());
  downloader.SetHost("updates.tombal.example");
  downloader.SetProxy("127.0.0.1");
  downloader.SetPort(proxy.port());
  downloader.SetPath(kPackagePath);

  ASSERT_EQ(downloader.Download(), DownloadOk) << proxy.Log();
  ExpectWholePackage();
  std::string log = nginx->AccessLog();
  EXPECT_NE(log.find("\"GET http://updates.tombal.example"), std::string::npos) << log;
  // Only HTTP/1. is matched, since nginx logs the request line as the proxy forwarded it.
  EXPECT_NE(log.find(kPackagePath + " HTTP/1."), std::string::npos) << log;
  EXPECT_NE(log.find("host=\"updates.tombal.example\" 200"), std::string::npos) << log;
}

}  // namespace
}  // namespace tombal
