// Name look-ups of the download client, each in a child process whose
// resolver files and network are its own, so that a failing or slow look-up
// is certain and touches nothing outside.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "net/HttpDownloader.h"
#include "tests/net/PrivateResolver.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;

const std::string kHostsWithoutTheNames = "127.0.0.1 localhost\n";
const std::string kNoNameServer = "";

struct LookupCase {
  const char* name;
  std::string host;
  std::string proxy;
};
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class UnresolvableName : public ::testing::TestWithParam<LookupCase> {};

// The machine to connect to decides: a proxy name that does not resolve fails
// even when the server's name would.
TEST_P(UnresolvableName, HostNotFound) {
  const LookupCase& c = GetParam();
  testing::TempDir dir;
  std::string localFile = dir.Join("version_list.vmq");
  int result = testing::RunWithPrivateResolver(kNoNameServer, kHostsWithoutTheNames, [&] {
    HttpDownloader downloader;
    downloader.SetHost(c.host);
    downloader.SetProxy(c.proxy);
    downloader.SetPort(8080);
    downloader.SetPath("/autoupdate/version_list.vmq");
    downloader.SetLocalFile(localFile);
    return downloader.Download();
  });

  EXPECT_EQ(result, DownloadHostNotFound);
  EXPECT_FALSE(testing::IsRegularFile(localFile));
}

INSTANTIATE_TEST_SUITE_P(Lookup, UnresolvableName,
                         ::testing::Values(LookupCase{"Server", "updates.tombal.example", ""},
                                           LookupCase{"ProxyWhileServerIsAnAddress", "127.0.0.1",
                                                      "proxy.tombal.example"},
                                           LookupCase{"ProxyWhileServerResolves", "localhost",
                                                      "proxy.tombal.example"}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The name server would answer 127.0.0.1 (where nothing listens, so a late
// answer would end in a refused connection), but only long after the limit.
TEST(SlowNameServer, LookUpEndsAtTheTimeLimit) {
  int result = testing::RunWithPrivateResolver("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n",
                                               kHostsWithoutTheNames, [] {
                                                 testing::StartSlowNameServer(3s);
                                                 HttpDownloader downloader;
                                                 downloader.SetHost("updates.tombal.example");
                                                 downloader.SetPort(8080);
                                                 downloader.SetPath("/autoupdate/version_list.vmq");
                                                 downloader.SetLocalFile("/dev/null");
                                                 downloader.SetTimeLimit(300ms);
                                                 return downloader.Download();
                                               });

  EXPECT_EQ(result, DownloadHostNotFound);
}

}  // namespace
}  // namespace tombal
