#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/FakePlatform.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRecorder.h"

namespace tombal::testing {

struct ListedUpdate {
  int version;
  std::string name;
  std::string data;
  long size = -1;  // -1: the real size of the published package
};

// A sandbox installation (program and data folder, Update.ini) and an update
// server on loopback, reached through its "proxy" setting so that the
// configured server name needs no name resolution.
class RunFixture : public ::testing::Test {
 public:
  void SetUp() override;

  std::string Prg(const std::string& relative = "") const { return dir.Join("prg/" + relative); }
  std::string Data(const std::string& relative = "") const { return dir.Join("data/" + relative); }
  std::wstring DataPrefix() const;

  void WriteUpdateIni(int version, const std::string& lastUpdate);
  std::string UpdateIni() const { return ReadFileBytes(Data("Update/Update.ini")); }
#ifndef _WIN32
  // Publishes a package with update_script.vmq = script and the given files,
  // made by Info-ZIP zip (a Linux program, out of reach under Wine).
  long PublishPackage(const std::string& data, const std::string& script,
                      const std::map<std::string, std::string>& files = {});
  long PublishEntries(const std::string& data, const std::map<std::string, std::string>& entries);
#endif
  void PublishList(const std::vector<ListedUpdate>& updates);
  // The log of an update without its nine header lines.
  std::string LogBody(int version) const;
  std::vector<std::string> RequestedPackages() const;

  TempDir dir;
  FakePlatform platform;
  WindowRecorder window;
  LoopbackHttpServer server;
  std::map<std::string, long> packageSizes;
};

}  // namespace tombal::testing
