// A sockets library that refuses to start: this program's own definition of
// the pointer through which calls to Winsock's WSAStartup go takes the place
// of ws2_32's at link time.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "net/HttpDownloader.h"
#include "tests/windows/WindowsTestSupport.h"

extern "C" {
int WSAAPI RefusingStartup(WORD, LPWSADATA) { return WSASYSNOTREADY; }
decltype(&RefusingStartup) __imp_WSAStartup = RefusingStartup;
}

namespace tombal {
namespace {

TEST(NoSocketLibraryTest, DownloadEndsWithCode1AndLeavesTheLocalFileAlone) {
  testing::WideTempDir dir;
  const std::wstring localFile = dir.Prefix() + L"version_list.vmq";
  testing::WriteBytes(localFile, "former list");
  HttpDownloader downloader;
  downloader.SetHost("127.0.0.1");
  downloader.SetPort(80);
  downloader.SetPath("/autoupdate/version_list.vmq");
  downloader.SetLocalFile(localFile);
  EXPECT_EQ(downloader.Download(), DownloadNoSocketLibrary);
  EXPECT_EQ(testing::ReadBytes(localFile), "former list");
}

}  // namespace
}  // namespace tombal
